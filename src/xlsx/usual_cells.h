#pragma once

// The usual-cell fast path: rows and cells in the shape Excel, openpyxl and xlsxwriter
// write, read straight off the bytes. Each function takes exactly what it knows and
// returns false for anything else, which the general scanner then reads from where the
// caller began (and reports when it is not well-formed). Internal to the reader.

#include <string>
#include <string_view>

#include "xlsx/byte_scan.h"
#include "xlsx/cell_values.h"

namespace bv::xlsx::detail {

struct FastAttributes {
    std::string_view r, s, t;
    bool self_closing = false;
};

// The attributes after a tag's name up to and including its '>' or "/>". False for
// anything the general scanner should see: references, namespace declarations, other
// name characters, or text that is not well-formed (which it then reports).
bool take_attributes(const char*& at, const char* end, FastAttributes& out);

// The qualified names of the usual row shape under sheetData's prefix; empty when
// sheetData's shape leaves its rows to the general scanner. The *_end and value_start
// tags are the usual spellings, without blanks, of the tags around rows, cells and values.
struct FastNames {
    std::string row, cell, value, inline_string, inline_open, text, text_open, text_preserve;
    ShortTag row_end, cell_end, value_start, value_end;
};

FastNames fast_names(std::string_view prefix);

// <is><t>text</t></is></c> of an inline string cell, the text plain (no references, no
// escapes, no runs).
bool take_plain_inline_string(const char*& at, const char* end, const FastNames& names,
                              std::string_view& value);

// The <v>text</v> children of a cell up to and including its end tag: the first is the
// cell's value. False for any other child, which is the general scanner's.
bool take_plain_values(const char*& at, const char* end, const FastNames& names, std::string_view& value,
                       bool& has_value);

// ---- The exact spelling Excel and most writers give a cell ------------------------------
//
// Without a prefix, nearly every cell of a sheet reads
//   <c r="B2"[ s="2"][ t="s"]><v>text</v></c>   or   <c r="B2"[ s="2"]/>
// with single blanks and double quotes. take_usual_cell reads exactly that and nothing
// else, with words compared whole and the reference parsed as it is passed over; anything
// else (including every malformed cell) it leaves where it found it, for the fast row path.

struct UsualCell {
    int column = 0;
    std::string_view s, t, value;
    bool has_value = false;
};

// The usual spellings compared whole, as little-endian words (the first byte lowest).
inline constexpr std::uint64_t CELL_START = word_of("<c r=\"");  // six bytes: masked
inline constexpr std::uint64_t CELL_START_MASK = (std::uint64_t{1} << 48) - 1;
inline constexpr std::uint64_t VALUE_AND_CELL_END = word_of("</v></c>");
inline constexpr std::uint64_t ROW_START = word_of("<row r=\"");
inline constexpr std::uint64_t SPANS_START = word_of(" spans=\"");

// `out` starts empty and is left partly set when false is returned.
[[gnu::always_inline]] inline bool take_usual_cell(const char*& at, const char* end, UsualCell& out) {
    const char* here = at;
    // Room for the shortest cell, `<c r="A1"/>`; the word loads below stay inside the text
    // or the NUL after it and the eight bytes of `</v></c>` are checked against the end.
    if (end - here < 16 || (load_word(here) & CELL_START_MASK) != CELL_START)
        return false;
    here += 6;
    int column = 0, letters = 0, row = 0, digits = 0;
    unsigned value = 0;
    for (; letters < 4 && (value = static_cast<unsigned char>(*here) - unsigned{'A'}) < 26; ++here, ++letters)
        column = column * 26 + static_cast<int>(value) + 1;
    for (; digits < 8 && (value = static_cast<unsigned char>(*here) - unsigned{'0'}) < 10; ++here, ++digits)
        row = row * 10 + static_cast<int>(value);
    if (*here != '"' || letters == 0 || letters > 3 || column > MAX_COLUMNS || digits == 0 || digits > 7 ||
        row < 1 || row > MAX_ROWS)
        return false;
    ++here;
    UsualCell& cell = out;
    cell.column = column;
    while (here[0] == ' ' && (here[1] == 's' || here[1] == 't') && here[2] == '=' && here[3] == '"') {
        const char letter = here[1];
        const char* text = here + 4;
        here = find_class(text, QuotedValueStop);
        if (*here != '"')
            return false;
        (letter == 's' ? cell.s : cell.t) = std::string_view(text, static_cast<std::size_t>(here - text));
        ++here;
    }
    if (here[0] == '/' && here[1] == '>') {
        at = here + 2;
        return true;
    }
    if (here[0] != '>' || here[1] != '<' || here[2] != 'v' || here[3] != '>' || cell.t == "inlineStr")
        return false;
    const char* text = here + 4;
    here = find_class(text, TextStop);
    if (end - here < 8 || load_word(here) != VALUE_AND_CELL_END)
        return false;
    cell.value = std::string_view(text, static_cast<std::size_t>(here - text));
    cell.has_value = true;
    at = here + 8;
    return true;
}

// `<row r="12"` without a prefix, and the ` spans="1:4"` Excel writes after it: the digits
// of its number, `at` moved past them to the rest of the row's attributes.
[[gnu::always_inline]] inline bool take_usual_row_start(const char*& at, const char* end,
                                                        std::string_view& number) {
    if (end - at < 16 || load_word(at) != ROW_START)
        return false;
    const char* const digits = at + 8;
    const char* here = digits;
    while (static_cast<unsigned>(static_cast<unsigned char>(*here) - unsigned{'0'}) < 10)
        ++here;
    if (*here != '"')
        return false;
    number = std::string_view(digits, static_cast<std::size_t>(here - digits));
    at = ++here;
    if (end - here >= 8 && load_word(here) == SPANS_START) {
        here = find_class(here + 8, QuotedValueStop);
        if (*here == '"')
            at = here + 1;
    }
    return true;
}

// A cell of the usual row shape in any spelling the fast row path takes (see fast_rows),
// from its '<' through its end; false for any other, which is left to the Worksheet.
bool take_fast_cell(const char*& at, const char* end, const FastNames& names, UsualCell& out);

}  // namespace bv::xlsx::detail
