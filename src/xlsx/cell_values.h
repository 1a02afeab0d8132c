#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xlsx/serial_dates.h"

namespace bv::xlsx {

enum class CellKind { Empty, Integer, Real, Text, Boolean, DateTime, Error };

// A cell's value as a row walk gives it. Its text (of a text or an error) views the
// workbook's shared strings or the sheet being read and is valid only during the walk;
// a caller that keeps it copies it.
struct CellView {
    CellKind kind = CellKind::Empty;
    std::int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string_view text;
    DateTime date_time;
};

// A worksheet's extent: rows 1 to 1,048,576, columns A to XFD.
inline constexpr int MAX_ROWS = 1'048'576;
inline constexpr int MAX_COLUMNS = 16'384;

// "B12" -> column 2, row 12; false when the text is not a cell reference inside a
// worksheet's extent.
bool parse_cell_reference(std::string_view text, int& column, int& row);
std::string column_letters(int column);

// Excel's escape of characters XML cannot carry ("_x000D_"), undone.
std::string unescape_ooxml(std::string_view text);

// One cell during a row walk.
struct Cell {
    int column = 0;  // 1-based
    CellView value;
    // The cell's s and t attributes ("" when absent); views into the sheet being read.
    std::string_view style;
    std::string_view type;
};

// One row during a row walk: its cells, in ascending columns, are valid only inside the visit.
struct SheetRow {
    int index = 0;
    std::size_t xml_begin = 0, xml_end = 0;  // the row element's span in the sheet's text
    const Cell* cells = nullptr;
    std::size_t cell_count = 0;
    const Cell* begin() const { return cells; }
    const Cell* end() const { return cells + cell_count; }
};

}  // namespace bv::xlsx
