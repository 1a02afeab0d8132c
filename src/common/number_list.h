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

namespace detail {

[[gnu::always_inline]] inline ListedNumber listed_number(std::string_view digits, std::int64_t value) {
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return {digits, value <= INT_MAX ? std::optional<int>(static_cast<int>(value)) : std::nullopt};
}

// The reading from pos on, of any script, after what came before it left `any` (a
// number read) and `after_comma` (a comma last).
template <class OnNumber>
bool visit_number_list_from(std::string_view text, std::size_t pos, ListSeparators separators, bool any,
                            bool after_comma, OnNumber& on_number) {
    const bool any_separates = separators == ListSeparators::AnyNonDigit;
    std::string other_script;  // a number written partly in digits past ASCII, as ASCII
    while (pos < text.size()) {
        std::size_t length = 1;
        int digit = list_digit_at(text, pos, length);
        if (digit == NO_DIGIT) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (any_separates) {
                pos += length;
                continue;
            }
            if (c == ',') {
                if (!any || after_comma)
                    return false;
                after_comma = true;
            } else if (c < 0x80 ? !is_ascii_list_blank(c) : (length = unicode_blank_length(text, pos)) == 0) {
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
                (digit = unicode_digit_at(text, pos, length)) == NO_DIGIT) {
                break;
            }
            if (ascii) {
                other_script.assign(std::string_view(text.data() + start, pos - start));
                ascii = false;
            }
            other_script += static_cast<char>('0' + digit);
            value = value <= INT_MAX ? value * 10 + digit : value;
            pos += length;
        }
        on_number(listed_number(
            ascii ? std::string_view(text.data() + start, pos - start) : std::string_view(other_script),
            value));
        any = true;
        after_comma = false;
    }
    return !after_comma;
}

}  // namespace detail

// The one reading of a typed list of whole numbers. Each maximal run of decimal digits
// of any script (full-width U+FF17, Arabic-Indic U+0663) is one number; `on_number`
// gets it as a ListedNumber, whose digits stay valid until it returns and compare
// exactly however long the number. False when the text is no list under `separators`,
// after `on_number` may have seen some of its numbers. A text of blanks only is an
// empty list.
template <class OnNumber>
bool visit_number_list(std::string_view text, ListSeparators separators, OnNumber&& on_number) {
    bool any = false, after_comma = false;
    std::size_t pos = 0;
    // Nearly every cell is ASCII: read here byte by byte until a byte past ASCII, which
    // may be a blank or a digit of another script, hands the rest to the general reading.
    while (separators == ListSeparators::CommasAndBlanks && pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c - unsigned{'0'} <= 9) {
            const std::size_t start = pos;
            std::int64_t value = c - '0';
            unsigned d = 0;
            while (++pos < text.size() && (d = static_cast<unsigned char>(text[pos]) - '0') <= 9)
                value = value <= INT_MAX ? value * 10 + d : value;
            if (pos < text.size() && static_cast<unsigned char>(text[pos]) >= 0x80) {
                pos = start;
                break;
            }
            on_number(detail::listed_number(std::string_view(text.data() + start, pos - start), value));
            any = true;
            after_comma = false;
        } else if (c == ',') {
            if (!any || after_comma)
                return false;
            after_comma = true;
            ++pos;
        } else if (detail::is_ascii_list_blank(c)) {
            ++pos;
        } else if (c < 0x80) {
            return false;
        } else {
            break;
        }
    }
    if (pos == text.size())
        return !after_comma;
    return detail::visit_number_list_from(text, pos, separators, any, after_comma, on_number);
}

// The value of digits as visit_number_list gives them, nullopt past an int's range.
std::optional<int> list_number_value(std::string_view digits);

// The list's numbers in order, repeats kept; nullopt when the text is no list or holds a
// number past an int's range.
std::optional<std::vector<int>> read_number_list(std::string_view text, ListSeparators separators);

}  // namespace bv
