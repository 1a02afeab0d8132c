#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv {

// The replacement text of an HTML5 named character reference; `name` carries its ";"
// when it has one ("amp;"), and the legacy names are also found without it ("amp").
std::optional<std::string_view> lookup_named_entity(std::string_view name);

// Decodes named and numeric character references the way the HTML5 tokenizer does in
// text: numeric references in 0x80-0x9F take their windows-1252 meaning, zero, surrogates
// and values past U+10FFFF become U+FFFD, and a name without its ";" is decoded by its
// longest legacy prefix ("&ampx" gives "&x"). Anything that is no reference stays as written.
std::string decode_html_entities(std::string_view text);

}  // namespace bv
