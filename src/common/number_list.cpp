/*
 * Holds the parts of list reading that need no template: decoding characters past ASCII for the
 * visitors in the header, and collecting a visited text into ints.
 */
#include "common/number_list.h"

#include <charconv>

#include "common/unicode.h"

namespace bv {

namespace detail {

std::size_t unicode_blank_length(std::string_view text, std::size_t pos) {
    std::size_t length = 1;
    auto code_point = decode_utf8_at(text, pos, length);
    return code_point && is_unicode_space(*code_point) ? length : 0;
}

int unicode_digit_at(std::string_view text, std::size_t pos, std::size_t& length) {
    auto code_point = decode_utf8_at(text, pos, length);
    auto digit = code_point ? decimal_digit_value(*code_point) : std::nullopt;
    return digit.value_or(NO_DIGIT);
}

}  // namespace detail

std::optional<int> list_number_value(std::string_view digits) {
    int value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer is checked as
    // well: "12a" would otherwise give 12.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<std::vector<int>> read_number_list(std::string_view text, ListSeparators separators) {
    std::vector<int> numbers;
    bool in_range = true;
    const bool read = visit_number_list(text, separators, [&](const ListedNumber& number) {
        // Once false it stays false: one number past an int's range voids the whole list, though
        // the visit goes on.
        in_range = in_range && number.value;
        if (number.value)
            numbers.push_back(*number.value);
    });
    if (!read || !in_range)
        return std::nullopt;
    return numbers;
}

}  // namespace bv
