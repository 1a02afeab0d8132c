#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// How the numbers of a typed list are set apart.
enum class ListSeparators {
    // White space of any script (U+00A0, U+3000, tabs) and single commas between two
    // numbers; any other character, or a comma at an end or next to another, makes the
    // text no list. Workbook cells, imported fields and the history filter read so.
    CommasAndBlanks,
    // Every character that is not a digit, so that lines pasted as "3 - 12 - 18" read;
    // any text is a list. Entries of numbers to check read so, and count what they hold.
    AnyNonDigit,
};

namespace detail {

[[gnu::always_inline]] inline bool is_ascii_list_blank(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
}

// Length of the white space past ASCII at pos, 0 when there is none.
std::size_t unicode_blank_length(std::string_view text, std::size_t pos);
// The digits below are ints, -1 for none: an optional here costs the usual cell a
// stalled load on every number.
constexpr int NO_DIGIT = -1;

// The value of a decimal digit past ASCII at pos, with its length in bytes.
int unicode_digit_at(std::string_view text, std::size_t pos, std::size_t& length);

[[gnu::always_inline]] inline int list_digit_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto c = static_cast<unsigned char>(text[pos]);
    length = 1;
    if (c - unsigned{'0'} <= 9)
        return c - '0';
    if (c < 0x80)
        return NO_DIGIT;
    return unicode_digit_at(text, pos, length);
}

}  // namespace detail

// One number of a typed list.
struct ListedNumber {
    std::string_view digits;   // in ASCII without leading zeros ("0" for zeros)
    std::optional<int> value;  // nullopt past an int's range
};

// The one reading of a typed list of whole numbers. Each maximal run of decimal digits
// of any script (full-width U+FF17, Arabic-Indic U+0663) is one number; `on_number`
// gets it as a ListedNumber, whose digits stay valid until it returns and compare
// exactly however long the number. False when the text is no
// list under `separators`, after `on_number` may have seen some of its numbers.
// A text of blanks only is an empty list.
template <class OnNumber>
bool visit_number_list(std::string_view text, ListSeparators separators, OnNumber&& on_number) {
    const bool any_separates = separators == ListSeparators::AnyNonDigit;
    std::string other_script;  // a number written partly in digits past ASCII, as ASCII
    bool any = false, after_comma = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 1;
        int digit = detail::list_digit_at(text, pos, length);
        if (digit == detail::NO_DIGIT) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (any_separates) {
                pos += length;
                continue;
            }
            if (c == ',') {
                if (!any || after_comma)
                    return false;
                after_comma = true;
            } else if (c < 0x80 ? !detail::is_ascii_list_blank(c)
                                : (length = detail::unicode_blank_length(text, pos)) == 0) {
                return false;
            }
            pos += length;
            continue;
        }
        const std::size_t start = pos;
        std::int64_t value = 0;
        bool ascii = true;
        for (;;) {
            // ASCII digits, nearly every number's, are summed without decoding.
            for (unsigned d = 0; pos < text.size() && (d = static_cast<unsigned char>(text[pos]) - '0') <= 9;
                 ++pos) {
                value = value <= INT_MAX ? value * 10 + d : value;
                if (!ascii)
                    other_script += text[pos];
            }
            if (pos == text.size() || static_cast<unsigned char>(text[pos]) < 0x80 ||
                (digit = detail::unicode_digit_at(text, pos, length)) == detail::NO_DIGIT) {
                break;
            }
            if (ascii) {
                other_script.assign(text.substr(start, pos - start));
                ascii = false;
            }
            other_script += static_cast<char>('0' + digit);
            value = value <= INT_MAX ? value * 10 + digit : value;
            pos += length;
        }
        std::string_view digits = ascii ? text.substr(start, pos - start) : std::string_view(other_script);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        on_number(ListedNumber{
            digits, value <= INT_MAX ? std::optional<int>(static_cast<int>(value)) : std::nullopt});
        any = true;
        after_comma = false;
    }
    return !after_comma;
}

// The value of digits as visit_number_list gives them, nullopt past an int's range.
std::optional<int> list_number_value(std::string_view digits);

// The list's numbers in order, repeats kept; nullopt when the text is no list or holds a
// number past an int's range.
std::optional<std::vector<int>> read_number_list(std::string_view text, ListSeparators separators);

}  // namespace bv
