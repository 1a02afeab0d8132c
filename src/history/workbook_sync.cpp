#include "history/workbook_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <variant>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_lock.h"
#include "common/text.h"
#include "history/draw_records.h"
#include "history/excel_loader.h"
#include "xlsx/sheet_edit.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    fs::path left = fs::weakly_canonical(a, error);
    if (error)
        return false;
    fs::path right = fs::weakly_canonical(b, error);
    if (error)
        return false;
    return left == right;
}

// The seed is saved whole as the working copy (the atomic save makes it appear
// complete), then given the seed's permissions and modification time.
void copy_seed(const fs::path& seed, const fs::path& target) {
    write_file_atomic(target, read_file_bytes(seed, xlsx::MAX_WORKBOOK_FILE_BYTES));
    fs::permissions(target, fs::status(seed).permissions());
    fs::last_write_time(target, fs::last_write_time(seed));
}

// ---- Reading the result ---------------------------------------------------------------

std::string joined(const Numbers& values) {
    std::vector<std::string> parts;
    parts.reserve(values.size());
    for (int value : values)
        parts.push_back(std::to_string(value));
    return join(parts, ",");
}

std::optional<std::int64_t> whole_from_text(std::string_view text) {
    std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return {};
    return value;
}

std::int64_t draw_number_of(const DrawNumber& draw_number) {
    if (auto number = draw_number.value())
        return *number;
    throw ValueError("Invalid draw number: " + draw_number_text(draw_number));
}

// ---- Reading the sheet ----------------------------------------------------------------

std::optional<std::int64_t> stored_draw_number(const xlsx::CellView& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::Integer:
            return cell.integer;
        case xlsx::CellKind::Real:
            if (std::isfinite(cell.real) && std::fabs(cell.real) < 9e18)
                return static_cast<std::int64_t>(cell.real);
            return {};
        case xlsx::CellKind::Text:
            return whole_from_text(cell.text);
        default:
            return {};
    }
}

// The ordinary text form of a stored value, as the signature compares it.
std::string cell_text(const xlsx::CellView& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::Empty:
            return {};
        case xlsx::CellKind::Integer:
            return std::to_string(cell.integer);
        case xlsx::CellKind::Real:
            return format_real_shortest(cell.real);
        case xlsx::CellKind::Boolean:
            return cell.boolean ? "True" : "False";
        case xlsx::CellKind::DateTime: {
            const auto& d = cell.date_time;
            char buffer[48];
            int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year,
                                       d.month, d.day, d.hour, d.minute, d.second);
            if (d.microsecond != 0) {
                length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                                        ".%06d", d.microsecond);
            }
            return std::string(buffer, static_cast<std::size_t>(length));
        }
        case xlsx::CellKind::Text:
        case xlsx::CellKind::Error:
            return std::string(cell.text);
    }
    return {};
}

using ColumnMap = std::map<std::string, int>;

// How a row's "Date" cell is written, which new rows styled like it follow.
struct DateSample {
    bool date_time = false;
    bool iso_text = false;  // a t="d" cell rather than a serial number
};

// A data row of the target sheet: its place, what it holds and how it looks (its cells'
// styles are read from its record only for the rows new ones copy).
struct DataRow {
    int index = 0;
    const xlsx::Worksheet::RowRecord* record = nullptr;
    std::int64_t number = 0;  // the draw number, 0 without one
    DrawRecord draw;          // handed on to the ledger of the write
    std::string signature;    // only for a row without a draw number, the only ones it is checked against
    DateSample date_sample;
};

// What the writer needs from the target sheet, gathered in one walk over its rows. It
// stays where it was made: the rows point into the sheet.
struct TargetSheet {
    TargetSheet(xlsx::Workbook& workbook, std::size_t sheet_index)
        : index(sheet_index), sheet(workbook.read_worksheet(sheet_index)) {}
    TargetSheet(const TargetSheet&) = delete;
    TargetSheet& operator=(const TargetSheet&) = delete;

    std::size_t index = 0;
    xlsx::Worksheet sheet;  // the part as stored; new rows are spliced into a copy of its text
    ColumnMap columns;
    int max_row = 0;
    std::vector<DataRow> rows;  // in sheet order
};

std::string signature_key(const std::string& winning, const std::string& supplementary) {
    std::string key = winning;
    key += '\x1f';
    key += supplementary;
    return key;
}

std::optional<ColumnMap> header_columns(const xlsx::SheetRow& row) {
    if (row.index != 1)
        return {};
    ColumnMap columns;
    for (const auto& cell : row) {
        if (cell.value.kind != xlsx::CellKind::Text)
            continue;
        for (auto name : WORKBOOK_COLUMNS) {
            if (cell.value.text == name)
                columns.emplace(std::string(name), cell.column);
        }
    }
    if (columns.size() != WORKBOOK_COLUMNS.size())
        return {};
    return columns;
}

const xlsx::Cell* find_cell(const xlsx::SheetRow& row, int column) {
    for (const auto& cell : row) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

// The trimmed ordinary text form of a stored value, as the signature compares it.
std::string signature_part(const xlsx::Cell* cell) {
    if (!cell)
        return {};
    if (cell->value.kind == xlsx::CellKind::Text)
        return std::string(trim_view(cell->value.text));
    return std::string(trim_view(cell_text(cell->value)));
}

// A stored cell's numbers as the workbook reader reads them; none when it holds no list.
Numbers numbers_of(const xlsx::Cell* cell) {
    return cell ? detail::extract_numbers(cell->value).value_or(Numbers{}) : Numbers{};
}

std::string stored_date(const xlsx::Cell* cell) {
    if (!cell)
        return {};
    if (cell->value.kind == xlsx::CellKind::DateTime) {
        const auto& d = cell->value.date_time;
        if (d.year < 0 || d.year > 9999)
            return {};
        // Written by hand rather than formatted: this runs for every row of the sheet.
        std::string text = "0000-00-00";
        auto digits = [&](std::size_t end, int value, int width) {
            for (int i = 0; i < width; ++i, value /= 10)
                text[end - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        };
        digits(3, d.year, 4);
        digits(6, d.month, 2);
        digits(9, d.day, 2);
        return text;
    }
    return cell->value.kind == xlsx::CellKind::Text ? parse_draw_date(cell->value.text).value_or("") : "";
}

struct DataColumns {
    int draw = 0, date = 0, winning = 0, supplementary = 0;
};

// Draw numbers asked about, ascending: only their stored rows' numbers are compared.
using AskedNumbers = std::vector<std::int64_t>;

DataRow read_data_row(const DataColumns& columns, const AskedNumbers& asked, const xlsx::SheetRow& row) {
    DataRow out;
    out.index = row.index;
    if (const auto* draw = find_cell(row, columns.draw)) {
        if (auto number = stored_draw_number(draw->value); number && *number > 0) {
            out.number = *number;
            out.draw.draw_number = *number;
        }
    }
    const auto* date = find_cell(row, columns.date);
    out.draw.date = stored_date(date);
    if (date && date->value.kind == xlsx::CellKind::DateTime)
        out.date_sample = {true, date->type == "d"};
    const xlsx::Cell* winning = find_cell(row, columns.winning);
    const xlsx::Cell* supplementary = find_cell(row, columns.supplementary);
    if (!out.number) {
        out.signature = signature_key(signature_part(winning), signature_part(supplementary));
    } else if (std::binary_search(asked.begin(), asked.end(), out.number)) {
        out.draw.main = numbers_of(winning);
        out.draw.secondary = numbers_of(supplementary);
    }
    return out;
}

// Whether the sheet's first row holds the four headers; if so, the target is filled in.
bool scan_sheet(const xlsx::Workbook& workbook, const AskedNumbers& asked, TargetSheet& target) {
    bool qualified = false;
    DataColumns columns;
    auto visit = [&](const xlsx::SheetRow& row) {
        if (!qualified) {
            auto found = header_columns(row);
            if (!found)
                return false;
            target.columns = std::move(*found);
            columns = {target.columns.at("Draw#"), target.columns.at("Date"),
                       target.columns.at("Winning Numbers"), target.columns.at("Supplementary")};
            qualified = true;
        }
        if (row.cell_count == 0)
            return true;
        target.max_row = std::max(target.max_row, row.index);
        if (row.index >= 2)
            target.rows.push_back(read_data_row(columns, asked, row));
        return true;
    };
    target.rows.reserve(target.sheet.rows().size());
    workbook.for_each_row(target.sheet, visit);
    // The sheet's records are sorted by row number; a repeated number takes its last record.
    const auto& records = target.sheet.rows();
    for (auto& row : target.rows) {
        auto after = std::upper_bound(records.begin(), records.end(), row.index,
                                      [](int index, const auto& record) { return index < record.index; });
        if (after != records.begin() && std::prev(after)->index == row.index)
            row.record = &*std::prev(after);
    }
    return qualified;
}

// The first worksheet, in workbook order, whose first row holds the four headers.
std::unique_ptr<TargetSheet> find_target_sheet(xlsx::Workbook& workbook, const AskedNumbers& asked) {
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        auto target = std::make_unique<TargetSheet>(workbook, i);
        if (scan_sheet(workbook, asked, *target))
            return target;
    }
    throw WorkbookError("Could not find a workbook sheet with the expected draw columns.");
}

// ---- The new row ----------------------------------------------------------------------

std::string number_text(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The "Date" cell: empty without a date; the date-time itself when the sample row holds a
// date-time (written as the serial of its wall-clock time, or as ISO text when that row
// stores ISO dates); otherwise the text "Sat, 6 Jan 2024".
xlsx::NewCellValue format_draw_date(const std::string& draw_date, const DateSample& sample, bool date1904) {
    if (draw_date.empty())
        return std::monostate{};
    std::string text = draw_date;
    text.erase(std::remove(text.begin(), text.end(), 'Z'), text.end());
    LocalDateTime when;
    if (!parse_iso_datetime(trim(text), when))
        throw ValueError("Invalid draw date: " + draw_date);
    if (sample.date_time) {
        if (sample.iso_text) {
            when.has_offset = false;
            return xlsx::IsoDateText{format_iso(when)};
        }
        xlsx::DateTime cell{when.year,   when.month,  when.day,        when.hour,
                            when.minute, when.second, when.microsecond};
        return xlsx::NumberText{number_text(xlsx::datetime_to_serial(cell, date1904))};
    }
    return xlsx::InlineText{std::string(weekday_abbreviation(when.weekday())) + ", " +
                            std::to_string(when.day) + " " + month_abbreviation(when.month) + " " +
                            std::to_string(when.year)};
}

struct Request {
    std::int64_t draw_number = 0;
    std::string winning_text;
    std::string supplementary_text;
    Numbers secondary;
    std::string draw_date;
    DrawRecord draw;
};

Numbers sorted(Numbers numbers) {
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string numbers_text(const DrawRecord& draw) {
    std::string text = format_numbers(draw.main);
    if (!draw.secondary.empty())
        text += " + " + format_numbers(draw.secondary);
    return text;
}

// What the stored row of the same draw number says against the request: nothing when it
// is the same draw (numbers compared as sets, dates where both have one).
std::string disagreement(const DrawRecord& stored, const DrawRecord& fresh) {
    if (sorted(stored.main) != sorted(fresh.main) || sorted(stored.secondary) != sorted(fresh.secondary))
        return "the workbook holds " + numbers_text(stored) + ", not " + numbers_text(fresh);
    if (!stored.date.empty() && !fresh.date.empty() && stored.date != fresh.date)
        return "the workbook dates it " + stored.date + ", not " + fresh.date;
    return {};
}

// Where a new draw goes: after the last stored row of a lower draw number, else before the
// first numbered row, else at the end. Returns the row it goes before and the row whose
// look it takes.
std::pair<int, const DataRow*> place_of(const TargetSheet& target, std::int64_t number) {
    const DataRow* lower = nullptr;
    const DataRow* first_numbered = nullptr;
    for (const auto& row : target.rows) {
        if (!row.number)
            continue;
        if (!first_numbered)
            first_numbered = &row;
        if (row.number < number)
            lower = &row;
    }
    if (lower)
        return {lower->index + 1, lower};
    if (first_numbered)
        return {first_numbered->index, first_numbered};
    return {std::max(target.max_row, 1) + 1, target.rows.empty() ? nullptr : &target.rows.back()};
}

// The cell styles of a stored row by column, the default left out.
void copy_styles(const xlsx::Worksheet& sheet, const xlsx::Worksheet::RowRecord& row, xlsx::NewRow& cells) {
    for (std::uint32_t i = 0; i < row.cell_count; ++i) {
        const auto& cell = sheet.cell(row.first_cell + i);
        std::string_view style = sheet.view(cell.style, cell.flags & xlsx::Worksheet::StyleDecoded);
        if (!style.empty() && style != "0")
            cells[cell.column].style = std::string(style);
    }
}

xlsx::NewRow new_row(const TargetSheet& target, const Request& request, const DataRow* look, bool date1904) {
    xlsx::NewRow cells;
    if (look && look->record)
        copy_styles(target.sheet, *look->record, cells);
    cells[target.columns.at("Draw#")].value = xlsx::NumberText{std::to_string(request.draw_number)};
    cells[target.columns.at("Date")].value =
        format_draw_date(request.draw_date, look ? look->date_sample : DateSample{}, date1904);
    cells[target.columns.at("Winning Numbers")].value = xlsx::InlineText{request.winning_text};
    const int supplementary = target.columns.at("Supplementary");
    if (request.secondary.size() == 1)
        cells[supplementary].value = xlsx::NumberText{std::to_string(request.secondary.front())};
    else if (!request.secondary.empty())
        cells[supplementary].value = xlsx::InlineText{request.supplementary_text};
    return cells;
}

// Decides each request against the sheet and the requests before it, inserts the new ones
// in draw order, each styled like the row it follows, and saves once.
std::vector<DrawOutcome> write_locked(const fs::path& file_path, std::vector<Request> requests,
                                      const DrawAdmission& admit) {
    std::string bytes;
    try {
        bytes = read_file_bytes(file_path, xlsx::MAX_WORKBOOK_FILE_BYTES);
    } catch (const IoError& error) {
        throw WorkbookError(error.what());
    }
    xlsx::Workbook workbook(xlsx::Package::from_bytes(std::move(bytes)));
    AskedNumbers asked;
    for (const Request& request : requests)
        asked.push_back(request.draw_number);
    std::sort(asked.begin(), asked.end());
    std::unique_ptr<TargetSheet> found = find_target_sheet(workbook, asked);
    TargetSheet& target = *found;

    std::map<std::int64_t, DrawRecord> by_number;
    std::unordered_set<std::string> unnumbered_signatures;
    for (auto& row : target.rows) {
        if (row.number)
            by_number.try_emplace(by_number.end(), row.number, std::move(row.draw));
        else
            unnumbered_signatures.insert(std::move(row.signature));
    }
    std::stable_sort(requests.begin(), requests.end(),
                     [](const Request& a, const Request& b) { return a.draw_number < b.draw_number; });
    std::vector<DrawOutcome> outcomes;
    std::vector<xlsx::RowInsertion> insertions;
    for (const Request& request : requests) {
        DrawOutcome& outcome = outcomes.emplace_back();
        outcome.draw_number = request.draw_number;
        if (auto stored = by_number.find(request.draw_number); stored != by_number.end()) {
            outcome.reason = disagreement(stored->second, request.draw);
            outcome.fate = outcome.reason.empty() ? DrawFate::AlreadyStored : DrawFate::Conflict;
            continue;
        }
        if (unnumbered_signatures.count(signature_key(request.winning_text, request.supplementary_text))) {
            outcome.fate = DrawFate::AlreadyStored;
            continue;
        }
        if (admit) {
            outcome.reason = admit(by_number, request.draw);
            if (!outcome.reason.empty()) {
                outcome.fate = DrawFate::Refused;
                continue;
            }
        }
        outcome.fate = DrawFate::Added;
        by_number.emplace(request.draw_number, request.draw);
        auto [before, look] = place_of(target, request.draw_number);
        insertions.push_back(
            {before, new_row(target, request, look, workbook.date1904()), look ? look->record : nullptr});
    }
    if (insertions.empty())
        return outcomes;
    std::map<std::string, std::string> replaced;
    replaced.emplace(workbook.package().entry_name(target.sheet.part()),
                     xlsx::with_rows_inserted(target.sheet, std::move(insertions)));
    write_file_atomic(file_path, workbook.package().archive().rewritten(replaced));
    return outcomes;
}

// The numbers a sheet cell can hold, as the rows read back compare them.
Numbers sheet_numbers(const Numbers& values) {
    Numbers out;
    for (int value : values) {
        if (value >= 0 && value <= 1000000)
            out.push_back(value);
    }
    return out;
}

Request request_of(const LatestResult& latest_result) {
    Request request;
    request.draw_number = draw_number_of(latest_result.draw_number);
    if (request.draw_number <= 0)
        throw ValueError("Invalid draw number: " + draw_number_text(latest_result.draw_number));
    request.secondary = latest_result.secondary_numbers;
    request.winning_text = joined(latest_result.main_numbers);
    request.supplementary_text = joined(request.secondary);
    request.draw_date = latest_result.draw_date;
    request.draw.draw_number = request.draw_number;
    request.draw.main = sheet_numbers(latest_result.main_numbers);
    request.draw.secondary = sheet_numbers(request.secondary);
    request.draw.date = parse_draw_date(request.draw_date).value_or("");
    return request;
}

// A result the writer can take: a draw number and main numbers.
bool appendable(const LatestResult& latest_result) {
    return !latest_result.draw_number.empty() && !latest_result.main_numbers.empty();
}

std::size_t added_count(const std::vector<DrawOutcome>& outcomes) {
    return static_cast<std::size_t>(std::count_if(
        outcomes.begin(), outcomes.end(), [](const DrawOutcome& o) { return o.fate == DrawFate::Added; }));
}

}  // namespace

fs::path ensure_writable_workbook(const fs::path& runtime_file_path, const fs::path& bundled_file_path) {
    // The working copy only ever appears by a rename of a complete file, so seeing it
    // means it is ready.
    if (fs::exists(runtime_file_path))
        return runtime_file_path;
    // A workspace the user may not write is read from the seed itself.
    try {
        fs::create_directories(runtime_file_path.parent_path());
        DocumentLock lock(runtime_file_path);
        if (fs::exists(runtime_file_path))
            return runtime_file_path;
        if (fs::exists(bundled_file_path) && !same_file(runtime_file_path, bundled_file_path)) {
            copy_seed(bundled_file_path, runtime_file_path);
        }
    } catch (const ReadOnlyFolderError&) {
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::permission_denied && error.code() != std::errc::read_only_file_system)
            throw;
    }
    return fs::exists(runtime_file_path) ? runtime_file_path : bundled_file_path;
}

std::vector<DrawOutcome> write_results_to_workbook(const fs::path& file_path,
                                                   const std::vector<LatestResult>& results,
                                                   const DrawAdmission& admit) {
    std::vector<Request> requests;
    for (const auto& result : results) {
        if (appendable(result))
            requests.push_back(request_of(result));
    }
    if (requests.empty())
        return {};
    // Held across the read, the placing of every row and the replace, against other
    // threads and other processes (a window and a scheduled command line on one workspace).
    DocumentLock lock(file_path);
    return write_locked(file_path, std::move(requests), admit);
}

bool append_latest_result_to_workbook(const fs::path& file_path, const LatestResult& latest_result) {
    return added_count(write_results_to_workbook(file_path, {latest_result})) > 0;
}

}  // namespace bv
