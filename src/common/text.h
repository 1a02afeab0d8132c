#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

std::string trim(std::string_view text);
// The same without a copy: a view into the text.
std::string_view trim_view(std::string_view text);
std::string to_lower_ascii(std::string_view text);
std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Number of Unicode code points of a UTF-8 text (invalid bytes count one each).
std::size_t utf8_length(std::string_view text);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);
// Lowercase hexadecimal of the bytes, two digits each.
std::string hex_encode(std::string_view bytes);
// The bytes of a hexadecimal text (either case); nullopt when it is not one.
std::optional<std::string> hex_decode(std::string_view hex);
// 0 to 15 for a hexadecimal digit, -1 otherwise.
int hex_digit_value(char c);

// Shortest decimal text that reads back as the same double, with at least one
// digit after the point ("10.0", "1.2", "1e+16" stays as written by the shortest form).
std::string format_real_shortest(double value);

}  // namespace bv
