#include "history/excel_loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/date_text.h"
#include "common/number_list.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {

namespace {

constexpr std::int64_t INT_LIMIT = std::numeric_limits<int>::max();

void append_whole(Numbers& out, std::int64_t value) {
    // Numbers that do not fit an int lie outside every game's range; they are dropped.
    if (value >= std::numeric_limits<int>::min() && value <= INT_LIMIT)
        out.push_back(static_cast<int>(value));
}

// Whole numbers separated by commas or blanks; false (appending none) for any other text.
[[gnu::noinline]] bool append_number_list(Numbers& out, std::string_view text) {
    const std::size_t kept = out.size();
    const bool read =
        visit_number_list(text, ListSeparators::CommasAndBlanks, [&](const ListedNumber& number) {
            // Numbers that do not fit an int lie outside every game's range; they are dropped.
            if (number.value)
                out.push_back(*number.value);
        });
    if (!read)
        out.resize(kept);
    return read;
}

bool is_whole(double value, double limit) {
    return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < limit;
}

// False when the cell holds something other than numbers; it then appends none.
[[gnu::always_inline]] inline bool append_cell_numbers(Numbers& out, const xlsx::CellView& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::Empty:
            return true;
        case xlsx::CellKind::Integer:
            append_whole(out, cell.integer);
            return true;
        case xlsx::CellKind::Real:
            if (!is_whole(cell.real, 1e15))
                return false;
            append_whole(out, static_cast<std::int64_t>(cell.real));
            return true;
        case xlsx::CellKind::Text:
            return append_number_list(out, cell.text);
        default:
            return false;
    }
}

// A draw number as a cell holds it: a whole number (7.0 is 7) or a text of digits.
std::optional<std::int64_t> whole_number_of(const xlsx::CellView& cell) {
    if (cell.kind == xlsx::CellKind::Integer)
        return cell.integer;
    if (cell.kind == xlsx::CellKind::Real && is_whole(cell.real, 9e15))
        return static_cast<std::int64_t>(cell.real);
    if (cell.kind != xlsx::CellKind::Text)
        return std::nullopt;
    const std::string_view digits = trim_view(cell.text);
    std::int64_t value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// "yyyy-mm-dd" written by hand into the text's own buffer: every row of a workbook has one.
void write_iso_date(const xlsx::DateTime& date, std::string& out) {
    if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > 31) {
        out = iso_date_text({date.year, date.month, date.day});
        return;
    }
    static constexpr char DIGIT_PAIRS[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "5051525354"
        "5556575859606162636465666768697071727374757677787980818283848586878889909192939495969798"
        "99";
    if (out.size() != 10)
        out.assign(10, '-');
    char* at = &out[0];
    const int century = date.year / 100;
    std::memcpy(at, &DIGIT_PAIRS[2 * century], 2);
    std::memcpy(at + 2, &DIGIT_PAIRS[2 * (date.year - 100 * century)], 2);
    at[4] = '-';
    std::memcpy(at + 5, &DIGIT_PAIRS[2 * date.month], 2);
    at[7] = '-';
    std::memcpy(at + 8, &DIGIT_PAIRS[2 * date.day], 2);
}

std::string cell_as_text(const xlsx::CellView& value) {
    switch (value.kind) {
        case xlsx::CellKind::Integer:
            return std::to_string(value.integer);
        case xlsx::CellKind::Real:
            return format_real_shortest(value.real);
        case xlsx::CellKind::Boolean:
            return value.boolean ? "TRUE" : "FALSE";
        case xlsx::CellKind::DateTime: {
            std::string date;
            write_iso_date(value.date_time, date);
            return date;
        }
        case xlsx::CellKind::Text:
        case xlsx::CellKind::Error:
            return std::string(value.text);
        case xlsx::CellKind::Empty:
            break;
    }
    return {};
}

enum class ColumnRole { Numbers, DrawNumber, Date, Ignored };

ColumnRole role_of_header(std::string_view header) {
    const std::string name = to_lower_ascii(trim(header));
    auto has = [&](std::string_view word) { return name.find(word) != std::string::npos; };
    if (has("date") || name == "day")
        return has("date") ? ColumnRole::Date : ColumnRole::Ignored;
    if (has("draw") && (has("#") || has("no") || has("num") || name == "draw"))
        return ColumnRole::DrawNumber;
    if (has("dividend") || has("winner") || has("prize") || has("division") || has("year") || has("total") ||
        has("product") || has("jackpot")) {
        return ColumnRole::Ignored;
    }
    return ColumnRole::Numbers;
}

// Reads the rows of one sheet after another into one reused record.
class RowReader {
public:
    explicit RowReader(int main_count) : main_count_(static_cast<std::size_t>(main_count)) {}

    void begin_sheet(std::size_t sheet) {
        roles_.clear();
        row_.sheet = sheet;
    }

    void read_header(const xlsx::SheetRow& header) {
        for (const auto& cell : header) {
            if (cell.value.kind != xlsx::CellKind::Text)
                continue;
            const auto column = static_cast<std::size_t>(cell.column);
            if (roles_.size() <= column)
                roles_.resize(column + 1, ColumnRole::Numbers);
            roles_[column] = role_of_header(cell.value.text);
        }
    }

    // False for a row that holds neither a number nor a draw number nor a fault.
    bool read(const xlsx::SheetRow& sheet_row) {
        row_.line = static_cast<std::size_t>(sheet_row.index);
        row_.draw.draw_number.reset();
        row_.problem.clear();
        Numbers& numbers = row_.draw.main;  // all of the row's, until they are split below
        numbers.clear();
        bool dated = false;
        for (const auto& cell : sheet_row) {
            const xlsx::CellKind kind = cell.value.kind;
            if (kind == xlsx::CellKind::Empty)
                continue;
            const auto column = static_cast<std::size_t>(cell.column);
            ColumnRole role = column < roles_.size() ? roles_[column] : ColumnRole::Numbers;
            // The usual cells first: numbers, a date-time and a numeric draw number.
            if (role == ColumnRole::Numbers && kind == xlsx::CellKind::DateTime)
                role = ColumnRole::Date;  // a date-time among the numbers is the row's date
            if (role == ColumnRole::Numbers) {
                if (!append_cell_numbers(numbers, cell.value))
                    note_not_numbers(cell, sheet_row.index);
            } else if (kind == xlsx::CellKind::DateTime && role == ColumnRole::Date) {
                write_iso_date(cell.value.date_time, row_.draw.date);
                dated = true;
            } else if (role == ColumnRole::DrawNumber && kind == xlsx::CellKind::Integer &&
                       cell.value.integer > 0) {
                row_.draw.draw_number = cell.value.integer;
            } else {
                read_other_cell(cell.value, role, dated);
            }
        }
        if (!dated)
            row_.draw.date.clear();
        if (numbers.empty() && !row_.draw.draw_number && row_.problem.empty())
            return false;
        const auto split_at = static_cast<std::ptrdiff_t>(std::min(numbers.size(), main_count_));
        // A few numbers at most: copied one by one, cheaper than a block copy.
        row_.draw.secondary.clear();
        for (auto it = numbers.begin() + split_at; it != numbers.end(); ++it)
            row_.draw.secondary.push_back(*it);
        numbers.resize(static_cast<std::size_t>(split_at));
        return true;
    }

    const SourceRow& row() const { return row_; }

private:
    void note(std::string problem) {
        if (row_.problem.empty())
            row_.problem = std::move(problem);
    }

    void note_not_numbers(const xlsx::Cell& cell, int row_index) {
        note("the cell " + xlsx::column_letters(cell.column) + std::to_string(row_index) + " holds " +
             cell_as_text(cell.value) + ", not numbers");
    }

    // A draw number or date cell of another kind; a blank text there is an empty cell.
    void read_other_cell(const xlsx::CellView& value, ColumnRole role, bool& dated) {
        if (role == ColumnRole::Ignored ||
            (value.kind == xlsx::CellKind::Text && trim_view(value.text).empty()))
            return;
        if (role == ColumnRole::DrawNumber) {
            if (auto number = whole_number_of(value); number && *number > 0)
                row_.draw.draw_number = *number;
            else
                note("the draw number " + cell_as_text(value) + " is not a whole number");
            return;
        }
        const std::string text = cell_as_text(value);
        if (auto date = parse_draw_date(text)) {
            row_.draw.date = std::move(*date);
            dated = true;
        } else {
            note("the date " + text + " is not a date");
        }
    }

    std::size_t main_count_;
    std::vector<ColumnRole> roles_;  // by column; columns past it hold numbers
    SourceRow row_;
};

}  // namespace

namespace detail {

std::optional<Numbers> extract_numbers(const xlsx::CellView& cell) {
    Numbers out;
    // Sized once for a list of numbers between commas: growing it number by number costs a
    // writer that reads every row more than the parsing does.
    if (cell.kind == xlsx::CellKind::Text)
        out.reserve(1 + static_cast<std::size_t>(std::count(cell.text.begin(), cell.text.end(), ',')));
    if (!append_cell_numbers(out, cell))
        return std::nullopt;
    return out;
}

}  // namespace detail

void visit_workbook_rows(const std::filesystem::path& file_path, std::string_view game_name,
                         const std::function<void(const SourceRow&)>& visit,
                         const std::function<void()>& restart_sheet) {
    RowReader reader(game_rules(game_name).main);
    xlsx::Workbook workbook = xlsx::Workbook::open(file_path);
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        bool visited = false;
        reader.begin_sheet(i);
        workbook.visit_rows(
            i,
            [&](const xlsx::SheetRow& sheet_row) {
                if (sheet_row.index < 2) {
                    reader.read_header(sheet_row);
                } else if (reader.read(sheet_row)) {
                    visited = true;
                    visit(reader.row());
                }
                return true;
            },
            [&] {
                reader.begin_sheet(i);
                if (visited)
                    restart_sheet();
                visited = false;
            });
    }
}

std::vector<SourceRow> read_workbook_rows(const std::filesystem::path& file_path,
                                          std::string_view game_name) {
    std::vector<SourceRow> rows;
    std::size_t sheet_begins = 0;
    visit_workbook_rows(
        file_path, game_name,
        [&](const SourceRow& row) {
            if (rows.empty() || rows.back().sheet != row.sheet)
                sheet_begins = rows.size();
            rows.push_back(row);
        },
        [&] { rows.resize(sheet_begins); });
    return rows;
}

}  // namespace bv
