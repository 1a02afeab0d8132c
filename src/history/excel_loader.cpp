#include "history/excel_loader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/text.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {

namespace {

void append_whole(Numbers& out, std::int64_t value) {
    // Numbers that do not fit an int lie outside every game's range; they are dropped.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        out.push_back(static_cast<int>(value));
    }
}

bool is_list_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A text of whole numbers separated by commas, blanks allowed around each ("1, 5 ,10"),
// contributes its numbers; any other text contributes none. Checked and read in one pass.
void append_number_list(Numbers& out, std::string_view text) {
    const std::size_t kept = out.size();
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    auto skip_blanks = [&] {
        while (cursor < end && is_list_blank(*cursor))
            ++cursor;
    };
    skip_blanks();
    for (;;) {
        const char* digits = cursor;
        while (cursor < end && *cursor >= '0' && *cursor <= '9')
            ++cursor;
        if (cursor == digits) {
            out.resize(kept);
            return;
        }
        std::int64_t value = 0;
        // An overlong run fails to convert and is dropped whole, as a number no game uses.
        if (std::from_chars(digits, cursor, value).ec == std::errc())
            append_whole(out, value);
        skip_blanks();
        if (cursor == end)
            return;
        if (*cursor != ',') {
            out.resize(kept);
            return;
        }
        ++cursor;
        skip_blanks();
    }
}

void append_cell_numbers(Numbers& out, const xlsx::CellValue& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::Integer:
            append_whole(out, cell.integer);
            break;
        case xlsx::CellKind::Real:
            if (std::isfinite(cell.real) && cell.real == std::trunc(cell.real) &&
                std::fabs(cell.real) < 1e15) {
                append_whole(out, static_cast<std::int64_t>(cell.real));
            }
            break;
        case xlsx::CellKind::Text:
            append_number_list(out, cell.text);
            break;
        default:
            break;
    }
}

// Visits the numbers of each data row (every row below the header) of every worksheet,
// in workbook order.
template <typename Visit>
void for_each_data_row(const std::filesystem::path& file_path, Visit&& visit) {
    xlsx::Workbook workbook = xlsx::Workbook::open(file_path);
    Numbers row_numbers;
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        xlsx::Worksheet sheet = workbook.read_worksheet(i);
        workbook.for_each_row(sheet, [&](const xlsx::SheetRow& row) {
            if (row.index < 2)
                return;
            row_numbers.clear();
            for (const auto& cell : row)
                append_cell_numbers(row_numbers, cell.value);
            visit(row_numbers);
        });
    }
}

}  // namespace

namespace detail {

Numbers extract_numbers(const xlsx::CellValue& cell) {
    Numbers out;
    append_cell_numbers(out, cell);
    return out;
}

}  // namespace detail

Draws load_structured_draws(const std::filesystem::path& file_path) {
    Draws draws;
    for_each_data_row(file_path, [&](const Numbers& numbers) {
        if (!numbers.empty())
            draws.push_back(numbers);
    });
    return draws;
}

Numbers load_excel_data(const std::filesystem::path& file_path) {
    Numbers all;
    for_each_data_row(file_path,
                      [&](const Numbers& numbers) { all.insert(all.end(), numbers.begin(), numbers.end()); });
    return all;
}

}  // namespace bv
