#include "history/workbook_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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
#include "history/game_history.h"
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

std::optional<std::int64_t> stored_draw_number(const xlsx::CellValue& cell) {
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
std::string cell_text(const xlsx::CellValue& cell) {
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

struct RowRef {
    int index = 0;
    std::size_t xml_begin = 0, xml_end = 0;
};

// What the appender needs from the target sheet, gathered in one walk over its rows. It
// stays where it was made: the copied cells view into the sheet.
struct TargetSheet {
    TargetSheet(xlsx::Workbook& workbook, std::size_t sheet_index)
        : index(sheet_index), sheet(workbook.read_worksheet(sheet_index)) {}
    TargetSheet(const TargetSheet&) = delete;
    TargetSheet& operator=(const TargetSheet&) = delete;

    std::size_t index = 0;
    xlsx::Worksheet sheet;  // the part as stored; the new row is spliced into a copy of its text
    ColumnMap columns;
    int max_row = 0;
    std::unordered_set<std::int64_t> known_draws;
    std::unordered_set<std::string> known_signatures;
    // The last row that holds cells, as the row above a new row.
    RowRef last_row;
    std::vector<xlsx::Cell> last_row_cells;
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

// The trimmed ordinary text form of a stored value, added to a signature key.
void append_signature_part(std::string& key, const xlsx::Cell* cell) {
    if (!cell)
        return;
    if (cell->value.kind == xlsx::CellKind::Text)
        key += trim_view(cell->value.text);
    else
        key += trim_view(cell_text(cell->value));
}

// Rows are many: the columns are looked up once and the key is built in a reused buffer.
struct DataColumns {
    int draw = 0, winning = 0, supplementary = 0;
};

void scan_data_row(TargetSheet& target, const DataColumns& columns, const xlsx::SheetRow& row,
                   std::string& key) {
    const auto* draw = find_cell(row, columns.draw);
    if (draw) {
        if (auto number = stored_draw_number(draw->value))
            target.known_draws.insert(*number);
    }
    key.clear();
    append_signature_part(key, find_cell(row, columns.winning));
    key += '\x1f';
    append_signature_part(key, find_cell(row, columns.supplementary));
    target.known_signatures.insert(key);
}

// Whether the sheet's first row holds the four headers; if so, the target is filled in.
bool scan_sheet(const xlsx::Workbook& workbook, TargetSheet& target) {
    bool qualified = false;
    // Data rows only need their draw number, date (for the row above a new row) and number
    // texts read.
    std::vector<bool> needed;
    DataColumns columns;
    std::string key;
    // Only the last row with cells is kept, as the row above a new row.
    std::size_t last_begin = 0;
    for (const auto& record : target.sheet.rows()) {
        if (record.cell_count > 0)
            last_begin = record.xml_begin;
    }
    auto visit = [&](const xlsx::SheetRow& row) {
        if (!qualified) {
            auto found = header_columns(row);
            if (!found)
                return false;
            target.columns = std::move(*found);
            columns = {target.columns.at("Draw#"), target.columns.at("Winning Numbers"),
                       target.columns.at("Supplementary")};
            qualified = true;
            for (const char* name : {"Draw#", "Date", "Winning Numbers", "Supplementary"}) {
                auto column = static_cast<std::size_t>(target.columns.at(name));
                if (needed.size() <= column)
                    needed.resize(column + 1, false);
                needed[column] = true;
            }
        }
        if (row.cell_count == 0)
            return true;
        target.max_row = std::max(target.max_row, row.index);
        if (row.xml_begin == last_begin) {
            target.last_row = {row.index, row.xml_begin, row.xml_end};
            target.last_row_cells.assign(row.begin(), row.end());
        }
        if (row.index >= 2)
            scan_data_row(target, columns, row, key);
        return true;
    };
    workbook.for_each_row(target.sheet, visit, &needed);
    return qualified;
}

// The first worksheet, in workbook order, whose first row holds the four headers.
std::unique_ptr<TargetSheet> find_target_sheet(xlsx::Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        auto target = std::make_unique<TargetSheet>(workbook, i);
        if (scan_sheet(workbook, *target))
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

// The "Date" cell: empty without a date; the date-time itself when the row above holds a
// date-time (written as the serial of its wall-clock time, or as ISO text when the row
// above stores ISO dates); otherwise the text "Sat, 6 Jan 2024".
xlsx::NewCellValue format_draw_date(const std::string& draw_date, const xlsx::Cell* sample, bool date1904) {
    if (draw_date.empty())
        return std::monostate{};
    std::string text = draw_date;
    text.erase(std::remove(text.begin(), text.end(), 'Z'), text.end());
    LocalDateTime when;
    if (!parse_iso_datetime(text, when))
        throw ValueError("Invalid draw date: " + draw_date);
    if (sample && sample->value.kind == xlsx::CellKind::DateTime) {
        if (sample->type == "d") {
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
};

// Writes the requests not yet in the sheet (by draw number or signature, including the
// ones written before them) as rows below the last, each styled like the row above it,
// and saves once. Returns how many rows were written.
std::size_t append_locked(const fs::path& file_path, const std::vector<Request>& requests) {
    std::string bytes;
    try {
        bytes = read_file_bytes(file_path, xlsx::MAX_WORKBOOK_FILE_BYTES);
    } catch (const IoError& error) {
        throw WorkbookError(error.what());
    }
    xlsx::Workbook workbook(xlsx::Package::from_bytes(std::move(bytes)));
    std::unique_ptr<TargetSheet> found = find_target_sheet(workbook);
    TargetSheet& target = *found;
    const int draw_column = target.columns.at("Draw#");
    const int date_column = target.columns.at("Date");
    const int winning_column = target.columns.at("Winning Numbers");
    const int supplementary_column = target.columns.at("Supplementary");

    const int first_row = std::max(target.max_row, 1) + 1;
    const int source_index = std::max(first_row - 1, 2);
    const bool has_source = source_index < first_row && target.last_row.index == source_index;
    xlsx::SheetRow source;
    if (has_source) {
        source.index = target.last_row.index;
        source.xml_begin = target.last_row.xml_begin;
        source.xml_end = target.last_row.xml_end;
        source.cells = target.last_row_cells.data();
        source.cell_count = target.last_row_cells.size();
    }
    // Every new row copies the row above it; after the first that is a new row, which
    // carries the same styles and the same kind of date, so one source serves them all.
    std::map<int, std::string> styles;
    for (const auto& cell : source) {
        if (!cell.style.empty() && cell.style != "0")
            styles[cell.column] = std::string(cell.style);
    }
    const xlsx::Cell* sample = has_source ? find_cell(source, date_column) : nullptr;

    std::vector<xlsx::NewRow> rows;
    for (const Request& request : requests) {
        std::string signature = signature_key(request.winning_text, request.supplementary_text);
        if (target.known_draws.count(request.draw_number) || target.known_signatures.count(signature))
            continue;
        xlsx::NewRow& cells = rows.emplace_back();
        for (const auto& [column, style] : styles)
            cells[column].style = style;
        cells[draw_column].value = xlsx::NumberText{std::to_string(request.draw_number)};
        cells[date_column].value = format_draw_date(request.draw_date, sample, workbook.date1904());
        cells[winning_column].value = xlsx::InlineText{request.winning_text};
        if (request.secondary.size() == 1) {
            cells[supplementary_column].value = xlsx::NumberText{std::to_string(request.secondary.front())};
        } else if (!request.secondary.empty()) {
            cells[supplementary_column].value = xlsx::InlineText{request.supplementary_text};
        }
        target.known_draws.insert(request.draw_number);
        target.known_signatures.insert(std::move(signature));
    }
    if (rows.empty())
        return 0;

    xlsx::Worksheet::RowRecord row_above;
    row_above.index = source.index;
    row_above.xml_begin = source.xml_begin;
    row_above.xml_end = source.xml_end;
    const xlsx::Worksheet& sheet = target.sheet;
    const std::string& part = sheet.part();
    std::string xml = xlsx::with_rows_added(sheet, first_row, rows, has_source ? &row_above : nullptr);

    std::string entry = workbook.package().entry_name(part);
    std::string rewritten = workbook.package().archive().rewritten({{entry, xml}});
    write_file_atomic(file_path, rewritten);
    return rows.size();
}

Request request_of(const LatestResult& latest_result) {
    Request request;
    request.draw_number = draw_number_of(latest_result.draw_number);
    request.secondary = latest_result.secondary_numbers;
    request.winning_text = joined(latest_result.main_numbers);
    request.supplementary_text = joined(request.secondary);
    request.draw_date = latest_result.draw_date;
    return request;
}

// A result the appender can write: a draw number and main numbers.
bool appendable(const LatestResult& latest_result) {
    return !latest_result.draw_number.empty() && !latest_result.main_numbers.empty();
}

}  // namespace

fs::path ensure_writable_workbook(const fs::path& runtime_file_path, const fs::path& bundled_file_path) {
    // The working copy only ever appears by a rename of a complete file, so seeing it
    // means it is ready.
    if (fs::exists(runtime_file_path))
        return runtime_file_path;
    fs::create_directories(runtime_file_path.parent_path());
    DocumentLock lock(runtime_file_path);
    if (fs::exists(runtime_file_path))
        return runtime_file_path;
    if (fs::exists(bundled_file_path) && !same_file(runtime_file_path, bundled_file_path)) {
        copy_seed(bundled_file_path, runtime_file_path);
    }
    return fs::exists(runtime_file_path) ? runtime_file_path : bundled_file_path;
}

bool append_latest_result_to_workbook(const fs::path& file_path, const LatestResult& latest_result) {
    if (!appendable(latest_result))
        return false;
    std::vector<Request> requests{request_of(latest_result)};
    // Held across the read, the change and the replace, against other threads and other
    // processes (a window and a scheduled command line on one workspace).
    DocumentLock lock(file_path);
    return append_locked(file_path, requests) > 0;
}

std::size_t append_results_to_workbook(const fs::path& file_path, const std::vector<LatestResult>& results) {
    std::vector<Request> requests;
    for (const auto& result : results) {
        if (appendable(result))
            requests.push_back(request_of(result));
    }
    if (requests.empty())
        return 0;
    DocumentLock lock(file_path);
    return append_locked(file_path, requests);
}

bool persist_latest_result_to_workbook(const Workspace& workspace, std::string_view game_name,
                                       const OfficialGameData& official_data) {
    const auto& latest = official_data.latest_result;
    if (!latest)
        return false;
    fs::path file = resolve_game_data_file(workspace, game_name);
    if (!fs::exists(file))
        return false;
    return append_latest_result_to_workbook(file, *latest);
}

}  // namespace bv
