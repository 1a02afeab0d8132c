#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_document.h"

namespace bv {

class Regex;

// Unicode white space as the page texts use it (including U+00A0 from "&nbsp;").
std::vector<std::string> split_unicode_whitespace(std::string_view text);
std::string strip_unicode_whitespace(std::string_view text);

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
