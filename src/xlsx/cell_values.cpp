/*
 * Converts between a cell reference such as "B12" and its column and row numbers, and undoes the
 * _xHHHH_ escapes in stored text. A reference first goes through a short loop for the plain
 * capital form. Whatever that loop refuses is read again from the start by the general one, which
 * also takes '$' signs and lowercase letters. Both write their results only on success, so a
 * failed call leaves the caller's numbers as they were.
 */
#include "xlsx/cell_values.h"

#include <charconv>

#include "common/text.h"
#include "xlsx/cell_decoding.h"

namespace bv::xlsx {

namespace {

// The spelling nearly every cell's r attribute has, one to three capital letters then one
// to seven digits, read without the general loop of parse_cell_reference; false for any
// other, which is left to it.
[[gnu::always_inline]] inline bool parse_plain_reference(std::string_view text, int& column, int& row) {
    const char* at = text.data();
    const char* const end = at + text.size();
    int letters = 0, letters_value = 0;
    unsigned letter = 0;
    // Subtracting in unsigned makes characters below 'A' wrap to a huge number, so one comparison
    // tests both ends of the range.
    while (at < end && letters < 3 && (letter = static_cast<unsigned char>(*at) - unsigned{'A'}) < 26) {
        letters_value = letters_value * 26 + static_cast<int>(letter) + 1;
        ++letters;
        ++at;
    }
    // At most seven digits may follow, which keeps number below 10,000,000 and so inside an int.
    // "XFD" gives 24*676 + 6*26 + 4 = 16,384, the last column allowed.
    if (letters == 0 || at == end || end - at > 7 || letters_value > MAX_COLUMNS)
        return false;
    int number = 0;
    unsigned digit = 0;
    for (; at < end; ++at) {
        if ((digit = static_cast<unsigned char>(*at) - unsigned{'0'}) > 9)
            return false;
        number = number * 10 + static_cast<int>(digit);
    }
    if (number < 1 || number > MAX_ROWS)
        return false;
    column = letters_value;
    row = number;
    return true;
}

}  // namespace

bool parse_cell_reference(std::string_view text, int& column, int& row) {
    if (parse_plain_reference(text, column, row))
        return true;
    std::size_t i = 0;
    long long col = 0;
    while (i < text.size() && text[i] == '$')
        ++i;
    std::size_t letters_start = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // Clearing bit 0x20 turns a lowercase letter into its capital. The limit is tested after
        // each letter, so a long run of letters stops before col can overflow.
        col = col * 26 + ((text[i] & ~0x20) - 'A' + 1);
        if (col > MAX_COLUMNS)
            return false;
        ++i;
    }
    if (i == letters_start)
        return false;
    if (i < text.size() && text[i] == '$')
        ++i;
    int parsed_row = 0;
    if (!detail::parse_int(text.substr(i), parsed_row) || parsed_row < 1 || parsed_row > MAX_ROWS)
        return false;
    column = static_cast<int>(col);
    row = parsed_row;
    return true;
}

std::string column_letters(int column) {
    std::string out;
    // Letters are digits from 1 to 26 with no zero, hence the subtraction before each division: 28
    // gives 'B', then 27 / 26 = 1 gives 'A', so "AB". Zero or less gives an empty string.
    while (column > 0) {
        int rest = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rest));
        column = (column - 1) / 26;
    }
    return out;
}

std::string unescape_ooxml(std::string_view text) {
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is seven characters long. Decoded output is not scanned again, so
        // "_x005F_x000D_" yields a literal "_x000D_": the first escape becomes '_' and the rest
        // has no opening underscore.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned value = 0;
            auto hex = text.substr(i + 2, 4);
            auto result = std::from_chars(hex.data(), hex.data() + 4, value, 16);
            // from_chars stops at the first character that is not a hex digit, so the end pointer
            // must show that all four were used; otherwise the underscore is copied as it stands.
            if (result.ec == std::errc() && result.ptr == hex.data() + 4) {
                append_utf8(out, static_cast<char32_t>(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace bv::xlsx
