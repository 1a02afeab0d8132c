#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "history/draw_records.h"

namespace bv {

namespace xlsx {
struct CellView;
}

// The one reader of draw workbooks: every worksheet in workbook order, each row below its
// header row as one SourceRow. The header names the columns: one naming a draw number
// ("Draw#", "Draw Number", "Draw No") and one naming a date are read as such, columns of
// prize figures, winner counts and years are passed over, and every other cell gives its
// numbers in order (detail::extract_numbers); a date-time cell there is the date. The
// first `main` numbers of the game are the main numbers, the rest the secondary ones. A
// cell that holds something else leaves the row's `problem` and contributes nothing.
// Rows without a number or a draw number are skipped.
//
// `visit` sees each row while it is read (the record is reused for the next one). When a
// sheet has to be read again from its first row, `restart_sheet` is called first and the
// rows visited since the sheet began stand for nothing. Throws (IoError, WorkbookError)
// when the workbook cannot be read.
void visit_workbook_rows(const std::filesystem::path& file_path, std::string_view game_name,
                         const std::function<void(const SourceRow&)>& visit,
                         const std::function<void()>& restart_sheet);

// Every row of visit_workbook_rows, in workbook order.
std::vector<SourceRow> read_workbook_rows(const std::filesystem::path& file_path, std::string_view game_name);

namespace detail {
// The numbers one cell holds: none for an empty or blank cell; a whole number (also a real
// one, 7.0); or a text of whole numbers separated by commas or blanks, blanks allowed
// around each comma, digits and blanks of any script (text copied from web pages carries
// U+00A0), a number past an int's range dropped alone. Nullopt for anything else: a
// fraction, a boolean, an error, a date, any other text ("1;5", "7.0", "1,5,", ",1").
std::optional<Numbers> extract_numbers(const xlsx::CellView& cell);
}  // namespace detail

}  // namespace bv
