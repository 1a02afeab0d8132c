#pragma once

// Turning a cell's stored attributes and value text into its value: shared by the general
// and the fast reading of a sheet. Internal to the reader.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/byte_scan.h"
#include "xlsx/cell_values.h"

namespace bv::xlsx {
class SharedStrings;
}

namespace bv::xlsx::detail {

bool parse_int_slow(std::string_view text, int& out);

// The short path inlined where it is called for every cell; anything else out of line.
[[gnu::always_inline]] inline bool parse_int(std::string_view text, int& out) {
    std::int64_t small = 0;
    if (parse_small_digits(text, small)) {
        out = static_cast<int>(small);
        return true;
    }
    return parse_int_slow(text, out);
}

bool all_digits(std::string_view text);
// Letters then digits, each optionally after a '$': a cell reference, whether or not it
// lies inside a worksheet.
bool has_reference_shape(std::string_view text);
// An XML boolean attribute or a boolean cell's value: "1" or "true".
bool truthy(std::string_view text);

// Texts a walk had to put together (a formula's text result with Excel's escapes undone),
// kept for as long as the walk gives views of them. A deque, so that none moves.
using TextArena = std::deque<std::string>;

// What decoding a cell needs of its workbook.
struct CellContext {
    const SharedStrings* strings = nullptr;
    const std::vector<bool>* date_styles = nullptr;
    bool date1904 = false;
};

// The value of a cell with type `kind` and style `style` whose stored value is `value`.
void decode_value(const CellContext& context, std::string_view kind, std::string_view style,
                  std::string_view value, CellView& out, TextArena& arena);

}  // namespace bv::xlsx::detail
