#include "history/history_import.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "common/atomic_file.h"
#include "common/number_list.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "history/draw_ledger.h"
#include "history/excel_loader.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

struct CsvRecord {
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// RFC 4180 records: quoted fields may hold commas, quotes ("") and line breaks; CR LF
// and LF both end a record. Blank lines are dropped.
std::vector<CsvRecord> csv_records(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false, field_started = false;
    std::size_t line = 1;
    record.line = 1;
    auto end_field = [&]() {
        record.fields.push_back(std::move(field));
        field.clear();
        field_started = false;
    };
    auto end_record = [&]() {
        end_field();
        bool blank = std::all_of(record.fields.begin(), record.fields.end(),
                                 [](const std::string& f) { return trim(f).empty(); });
        if (!blank)
            records.push_back(std::move(record));
        record = CsvRecord{};
        record.line = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && !field_started) {
            quoted = true;
            field_started = true;
        } else if (c == ',') {
            end_field();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == '\n' || c == '\r') {
            ++line;
            end_record();
        } else {
            field += c;
            field_started = true;
        }
    }
    if (field_started || !field.empty() || !record.fields.empty())
        end_record();
    return records;
}

std::optional<std::int64_t> draw_number_text(std::string_view text) {
    std::string trimmed = trim(text);
    std::int64_t value = 0;
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size() ||
        value <= 0) {
        return {};
    }
    return value;
}

// Appends the numbers of a typed list; false (appending none) on anything else.
bool append_numbers(std::string_view text, Numbers& out) {
    const auto numbers = read_number_list(text, ListSeparators::CommasAndBlanks);
    if (numbers)
        out.insert(out.end(), numbers->begin(), numbers->end());
    return numbers.has_value();
}

void read_draw_number(SourceRow& row, const std::string& field) {
    if (trim(field).empty())
        return;
    if (auto number = draw_number_text(field))
        row.draw.draw_number = *number;
    else
        row.problem = "the draw number \"" + trim(field) + "\" is not a whole number";
}

void read_date(SourceRow& row, const std::string& field) {
    if (trim(field).empty() || !row.problem.empty())
        return;
    if (auto date = parse_draw_date(field))
        row.draw.date = *date;
    else
        row.problem = "the date \"" + trim(field) + "\" is not a date";
}

// The number fields, split after the game's main count.
void read_numbers(SourceRow& row, const std::vector<std::string>& fields, int main_count) {
    Numbers numbers;
    for (const auto& field : fields) {
        if (!append_numbers(trim(field), numbers) && row.problem.empty())
            row.problem = "\"" + trim(field) + "\" is not a list of numbers";
    }
    const auto split_at = std::min(numbers.size(), static_cast<std::size_t>(main_count));
    row.draw.main.assign(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(split_at));
    row.draw.secondary.assign(numbers.begin() + static_cast<std::ptrdiff_t>(split_at), numbers.end());
}

std::optional<std::size_t> column_of(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (to_lower_ascii(trim(header[i])) == name)
            return i;
    }
    return {};
}

bool same_numbers(const DrawRecord& a, const DrawRecord& b) {
    auto sorted = [](Numbers numbers) {
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    return sorted(a.main) == sorted(b.main) && sorted(a.secondary) == sorted(b.secondary);
}

std::string numbers_text(const DrawRecord& draw) {
    std::string text = format_numbers(draw.main);
    if (!draw.secondary.empty())
        text += " + " + format_numbers(draw.secondary);
    return text;
}

std::string conflict_text(const DrawRecord& stored, const DrawRecord& row) {
    std::string which = row.draw_number && stored.draw_number ? "draw " + std::to_string(*row.draw_number)
                                                              : "the draw of " + row.date;
    return which + ": the workbook holds " + numbers_text(stored) + ", the file " + numbers_text(row);
}

// The stored draws, for matching rows without a draw number by date and numbers.
class KnownDraws {
public:
    void add(const DrawRecord& draw) {
        if (!draw.date.empty())
            by_date_.emplace(draw.date, draw);
    }

    // The stored draw of the row's date with the same numbers, else one with other numbers.
    const DrawRecord* match(const DrawRecord& row) const {
        const DrawRecord* other = nullptr;
        auto [first, last] = by_date_.equal_range(row.date);
        for (auto it = first; it != last; ++it) {
            if (same_numbers(it->second, row))
                return &it->second;
            other = &it->second;
        }
        return other;
    }

private:
    std::multimap<std::string, DrawRecord> by_date_;
};

}  // namespace

std::vector<SourceRow> parse_history_csv(std::string_view text, std::string_view game_name) {
    const int main_count = game_rules(game_name).main;
    std::vector<CsvRecord> records = csv_records(text);
    std::vector<SourceRow> rows;
    if (records.empty())
        return rows;

    const auto& header = records.front().fields;
    auto number_column = column_of(header, "draw_number");
    auto date_column = column_of(header, "draw_date");
    auto primary_column = column_of(header, "primary");
    auto secondary_column = column_of(header, "secondary");
    if (number_column && date_column && primary_column && secondary_column) {
        const std::size_t needed =
            std::max({*number_column, *date_column, *primary_column, *secondary_column}) + 1;
        for (std::size_t i = 1; i < records.size(); ++i) {
            const auto& fields = records[i].fields;
            SourceRow row;
            row.line = records[i].line;
            if (fields.size() < needed) {
                row.problem = "expected " + std::to_string(header.size()) + " fields, found " +
                              std::to_string(fields.size());
            } else {
                read_draw_number(row, fields[*number_column]);
                read_date(row, fields[*date_column]);
                for (auto [column, target] : {std::pair{*primary_column, &row.draw.main},
                                              std::pair{*secondary_column, &row.draw.secondary}}) {
                    if (!append_numbers(trim(fields[column]), *target) && row.problem.empty())
                        row.problem = "\"" + trim(fields[column]) + "\" is not a list of numbers";
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The simple form; a first row whose first field is no draw number and whose second
    // is no date is its header.
    std::size_t first = 0;
    if (!header.empty() && !draw_number_text(header[0]) &&
        (header.size() < 2 || !parse_draw_date(header[1]))) {
        first = 1;
    }
    for (std::size_t i = first; i < records.size(); ++i) {
        const auto& fields = records[i].fields;
        SourceRow row;
        row.line = records[i].line;
        if (fields.size() < 3) {
            row.problem = "expected a draw number, a date and the numbers, found " +
                          std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields");
        } else {
            read_draw_number(row, fields[0]);
            read_date(row, fields[1]);
            if (fields.size() == 4) {
                // One field of main numbers, one of supplementaries or the Powerball.
                for (auto [field, target] :
                     {std::pair{&fields[2], &row.draw.main}, std::pair{&fields[3], &row.draw.secondary}}) {
                    if (!append_numbers(trim(*field), *target) && row.problem.empty())
                        row.problem = "\"" + trim(*field) + "\" is not a list of numbers";
                }
            } else {
                read_numbers(row, std::vector<std::string>(fields.begin() + 2, fields.end()), main_count);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SourceRow> read_import_file(const fs::path& file_path, std::string_view game_name) {
    std::string bytes = read_file_bytes(file_path, MAX_IMPORT_FILE_BYTES);
    if (bytes.compare(0, 4, "PK\x03\x04") == 0)
        return read_workbook_rows(file_path, game_name);
    return parse_history_csv(bytes, game_name);
}

std::string describe_import_summary(const ImportSummary& summary) {
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (summary.cancelled)
        return "Import cancelled; the workbook was not changed.";
    std::string text = std::to_string(summary.added) + " added, " + std::to_string(summary.already_present) +
                       " already present, " + count(summary.conflicts.size(), "conflict", "conflicts") +
                       ", " + std::to_string(summary.rejected.size()) + " rejected.";
    if (!summary.warnings.empty())
        text += " " + count(summary.warnings.size(), "warning", "warnings") + ".";
    return text;
}

ImportSummary merge_rows_into_workbook(const fs::path& workbook_path, std::string_view game_name,
                                       const std::vector<SourceRow>& rows, const ImportProgress& progress) {
    ImportSummary summary;
    // Stored rows without a draw number (older workbooks) are matched by date and numbers;
    // they are never written, so reading them without the lock is enough.
    KnownDraws unnumbered;
    for (const auto& stored : read_workbook_rows(workbook_path, game_name)) {
        if (stored.problem.empty() && !stored.draw.draw_number)
            unnumbered.add(stored.draw);
    }

    std::map<std::int64_t, const SourceRow*> in_file;
    std::set<std::int64_t> contradicted;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (progress && (i % 64 == 0) && !progress(i, rows.size())) {
            summary.cancelled = true;
            return summary;
        }
        const SourceRow& row = rows[i];
        std::string problem = row.problem.empty() ? draw_problem(game_name, row.draw) : row.problem;
        if (!problem.empty()) {
            summary.rejected.push_back({row.line, problem});
            continue;
        }
        if (const DrawRecord* stored = unnumbered.match(row.draw)) {
            if (same_numbers(*stored, row.draw))
                ++summary.already_present;
            else
                summary.conflicts.push_back({row.line, conflict_text(*stored, row.draw)});
            continue;
        }
        if (!row.draw.draw_number) {
            summary.rejected.push_back({row.line, "no draw number; every draw in the workbook needs one"});
            continue;
        }
        const std::int64_t number = *row.draw.draw_number;
        if (auto [first, fresh] = in_file.emplace(number, &row); !fresh) {
            const SourceRow& earlier = *first->second;
            if (same_numbers(earlier.draw, row.draw)) {
                summary.rejected.push_back({row.line, "draw " + std::to_string(number) +
                                                          " is given twice in this file (first on line " +
                                                          std::to_string(earlier.line) + ")"});
            } else {
                contradicted.insert(number);
                summary.conflicts.push_back(
                    {row.line, "draw " + std::to_string(number) +
                                   " is given twice in this file with other numbers: line " +
                                   std::to_string(earlier.line) + " has " + numbers_text(earlier.draw) +
                                   ", this line " + numbers_text(row.draw)});
            }
        }
    }
    if (progress && !progress(rows.size(), rows.size())) {
        summary.cancelled = true;
        return summary;
    }

    // A file that contradicts itself about a draw is not taken for it at all.
    std::vector<LatestResult> results;
    for (const auto& [number, row] : in_file) {
        if (!contradicted.count(number))
            results.push_back(as_latest_result(row->draw));
    }
    for (const DrawOutcome& outcome :
         write_results_to_workbook(workbook_path, results, ledger_admission(game_name))) {
        const SourceRow& row = *in_file.at(outcome.draw_number);
        switch (outcome.fate) {
            case DrawFate::Added:
                ++summary.added;
                if (std::string warning = off_schedule_warning(game_name, row.draw); !warning.empty())
                    summary.warnings.push_back({row.line, warning});
                break;
            case DrawFate::AlreadyStored:
                ++summary.already_present;
                break;
            case DrawFate::Conflict:
                summary.conflicts.push_back(
                    {row.line, "draw " + std::to_string(outcome.draw_number) + ": " + outcome.reason});
                break;
            case DrawFate::Refused:
                summary.rejected.push_back({row.line, outcome.reason});
                break;
        }
    }
    auto by_line = [](const ImportIssue& a, const ImportIssue& b) { return a.line < b.line; };
    std::stable_sort(summary.conflicts.begin(), summary.conflicts.end(), by_line);
    std::stable_sort(summary.rejected.begin(), summary.rejected.end(), by_line);
    return summary;
}

ImportSummary import_history_file(const Workspace& workspace, std::string_view game_name,
                                  const fs::path& file_path, const ImportProgress& progress) {
    std::vector<SourceRow> rows = read_import_file(file_path, game_name);
    return merge_rows_into_workbook(resolve_game_data_file(workspace, game_name), game_name, rows, progress);
}

}  // namespace bv
