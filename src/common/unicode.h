#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// Unicode character properties from utf8proc, for text that people copy from web pages
// and other programs. Bytes that are not well-formed UTF-8 count as ordinary
// characters that are neither blank, nor digits, nor letters.

// White space as str.isspace() sees it: general category Zs, or the bidirectional
// classes WS, B and S (so U+00A0, U+2003, U+3000, tab and the line separators).
bool is_unicode_space(char32_t code_point);
// The value 0 to 9 of a decimal digit of any script (general category Nd), such as the
// full-width U+FF17 or the Arabic-Indic U+0667; nullopt for anything else.
std::optional<int> decimal_digit_value(char32_t code_point);

std::vector<std::string> split_unicode_whitespace(std::string_view text);
std::string strip_unicode_whitespace(std::string_view text);
// Simple lower-case mapping of every code point (U+1EA0 to U+1EA1, U+FF21 to U+FF41).
std::string lower_unicode(std::string_view text);

// Walks the code points of a UTF-8 text. `length` is the byte length of the one at
// `pos`; an ill-formed byte is returned alone as nullopt.
std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length);

}  // namespace bv
