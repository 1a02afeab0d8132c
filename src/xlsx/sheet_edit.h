#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "xlsx/xlsx_workbook.h"

namespace bv::xlsx {

// What a new cell holds: a number as written in <v>, an inline string, or an ISO 8601
// date-time of a t="d" cell; nothing for a cell that only carries a style.
struct NumberText {
    std::string text;
};
struct InlineText {
    std::string text;
};
struct IsoDateText {
    std::string text;
};
using NewCellValue = std::variant<std::monostate, NumberText, InlineText, IsoDateText>;

struct NewCell {
    std::string style;  // the s attribute, empty for the default style
    NewCellValue value;
};

// A new row's cells keyed by 1-based column.
using NewRow = std::map<int, NewCell>;

// The worksheet's text with consecutive rows first_row, first_row + 1, ... added, their
// cells keyed by 1-based column; no rows leaves the text as it is. Each row takes the
// place of a formatting-only row of that number, or goes before the first row below it,
// or at the end of sheetData; the dimension grows to cover it. With `row_above`
// (a row of the sheet), each new row copies its formatting (height, row style) but not its
// position, span hint or visibility. Everything else in the text stays byte for byte.
// WorkbookError when the row or a column lies beyond the worksheet's limits or the sheet
// has no sheetData.
std::string with_rows_added(const Worksheet& sheet, int first_row, const std::vector<NewRow>& rows,
                            const Worksheet::RowRecord* row_above);

// A row to insert before row `before` of the sheet as it stands (one past its last row to
// add it at the end), formatted like `style_row` (a row of the sheet, or none).
struct RowInsertion {
    int before = 0;
    NewRow cells;
    const Worksheet::RowRecord* style_row = nullptr;
};

// The worksheet's text with the rows inserted: each row at or below an insertion point
// moves down by the rows inserted above it, its cells renumbered and its styles kept;
// insertions at one point keep their order. The dimension grows to cover them. A sheet
// whose rows are not stored in order, or that holds formulas, merged cells, hyperlinks,
// conditional formats, data validations or tables (whose references would go stale), takes
// rows only at its end; otherwise WorkbookError, as for rows beyond the worksheet's limits.
std::string with_rows_inserted(const Worksheet& sheet, std::vector<RowInsertion> insertions);

}  // namespace bv::xlsx
