#pragma once

#include <filesystem>
#include <functional>

#include "common/records.h"

namespace bv {

namespace xlsx {
struct CellView;
}

// Decides whether a row's numbers are kept, and may trim them first.
using DrawFilter = std::function<bool(Numbers&)>;

// One raw draw per data row (every row below each sheet's header) that holds at least
// one number, cells left to right, and that `keep` (when given) keeps. Throws (IoError /
// WorkbookError) when the workbook cannot be read.
Draws load_structured_draws(const std::filesystem::path& file_path, const DrawFilter& keep = {});

// Every number of every data row, as one flat list. Throws like load_structured_draws.
Numbers load_excel_data(const std::filesystem::path& file_path);

namespace detail {
// The numbers one cell contributes (none for booleans, dates, fractions, other texts).
Numbers extract_numbers(const xlsx::CellView& cell);
}  // namespace detail

}  // namespace bv
