#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_document.h"
#include "common/unicode.h"

namespace bv {

class Regex;

namespace detail {

// Markup-free, single-spaced text: tags become blanks, character references are decoded.
std::string clean_text(std::string_view value);

std::string extract_title(std::string_view html_text);
std::string extract_h1(std::string_view html_text);
std::string extract_meta_description(std::string_view html_text);
// The single-quoted value assigned to a script variable, trimmed; empty when absent.
std::string extract_script_value(std::string_view html_text, std::string_view variable_name);
std::vector<std::string> extract_paragraphs(std::string_view html_text);
// Every structured-data block that parses, in page order; any JSON type.
std::vector<Json> extract_json_ld_objects(std::string_view html_text);
// The first paragraph (unchanged) whose lower-cased text matches any pattern; empty otherwise.
std::string find_first_match(const std::vector<std::string>& paragraphs, const std::vector<Regex>& patterns);

}  // namespace detail
}  // namespace bv
