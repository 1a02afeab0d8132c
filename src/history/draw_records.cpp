#include "history/draw_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "common/date_text.h"
#include "common/text.h"
#include "history/game_history.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::optional<int> small_number(std::string_view text) {
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return {};
    return value;
}

enum class ColumnRole { Numbers, DrawNumber, Date, Ignored };

ColumnRole role_of_header(std::string_view header) {
    std::string name = to_lower_ascii(trim(header));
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

std::string cell_as_text(const xlsx::CellView& value) {
    switch (value.kind) {
        case xlsx::CellKind::Integer:
            return std::to_string(value.integer);
        case xlsx::CellKind::Real:
            return format_real_shortest(value.real);
        case xlsx::CellKind::Text:
            return std::string(value.text);
        default:
            return {};
    }
}

// The numbers of one cell, or false when it holds something that is not a number.
bool append_cell_numbers(const xlsx::CellView& value, Numbers& out) {
    switch (value.kind) {
        case xlsx::CellKind::Empty:
            return true;
        case xlsx::CellKind::Integer:
            if (value.integer < 0 || value.integer > 1000000)
                return false;
            out.push_back(static_cast<int>(value.integer));
            return true;
        case xlsx::CellKind::Real:
            if (!std::isfinite(value.real) || value.real != std::trunc(value.real) || value.real < 0 ||
                value.real > 1000000) {
                return false;
            }
            out.push_back(static_cast<int>(value.real));
            return true;
        case xlsx::CellKind::Text: {
            auto numbers = parse_number_list(trim(value.text));
            if (!numbers)
                return false;
            out.insert(out.end(), numbers->begin(), numbers->end());
            return true;
        }
        default:
            return false;
    }
}

std::string describe_count(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

const FormatEra& format_era(std::string_view game_name) {
    static const std::map<std::string, FormatEra, std::less<>> eras = {
        {"Saturday Lotto", {0, "", "6 from 45 with 2 supplementaries"}},
        {"Weekday Windfall", {4392, "2024-05-20", "6 from 45 with 2 supplementaries"}},
        {"Oz Lotto", {1474, "2022-05-17", "7 from 47 with 3 supplementaries"}},
        {"Powerball", {1144, "2018-04-19", "7 from 35 with a Powerball from 1 to 20"}},
        {"Set for Life", {1691, "2020-03-23", "7 from 44 with 2 supplementaries"}},
    };
    auto found = eras.find(game_name);
    if (found == eras.end())
        game_rules(game_name);  // throws the unknown-game error
    return found->second;
}

std::optional<Numbers> parse_number_list(std::string_view text) {
    Numbers out;
    std::string token;
    auto flush = [&]() {
        if (token.empty())
            return true;
        auto value = small_number(token);
        token.clear();
        if (!value)
            return false;
        out.push_back(*value);
        return true;
    };
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!flush())
                return {};
        } else if (c >= '0' && c <= '9') {
            token += c;
        } else {
            return {};
        }
    }
    if (!flush())
        return {};
    return out;
}

std::optional<std::string> parse_draw_date(std::string_view text) {
    const auto date = read_date_text(text);
    if (!date)
        return {};
    return iso_date_text(*date);
}

std::string draw_problem(std::string_view game_name, const DrawRecord& draw) {
    const GameRules& rules = game_rules(game_name);
    const FormatEra& era = format_era(game_name);
    const std::string range = "1 to " + std::to_string(rules.range);
    if (static_cast<int>(draw.main.size()) != rules.main) {
        return std::to_string(draw.main.size()) +
               (draw.main.size() == 1 ? " main number; " : " main numbers; ") + std::string(game_name) +
               " draws " + std::to_string(rules.main);
    }
    std::set<int> mains;
    for (int number : draw.main) {
        if (number < 1 || number > rules.range)
            return "main number " + std::to_string(number) + " is outside " + range;
        if (!mains.insert(number).second)
            return "main number " + std::to_string(number) + " appears twice";
    }
    if (rules.has_powerball()) {
        if (draw.secondary.size() != 1)
            return "expected one Powerball, found " + std::to_string(draw.secondary.size());
        if (draw.secondary[0] < 1 || draw.secondary[0] > *rules.powerball_range) {
            return "Powerball " + std::to_string(draw.secondary[0]) + " is outside 1 to " +
                   std::to_string(*rules.powerball_range);
        }
    } else {
        const int supp = rules.supp.value_or(0);
        if (static_cast<int>(draw.secondary.size()) != supp) {
            return "expected " + describe_count(supp, "supplementary number", "supplementary numbers") +
                   ", found " + std::to_string(draw.secondary.size());
        }
        std::set<int> seen;
        for (int number : draw.secondary) {
            if (number < 1 || number > rules.range)
                return "supplementary number " + std::to_string(number) + " is outside " + range;
            if (mains.count(number))
                return "supplementary number " + std::to_string(number) + " is also a main number";
            if (!seen.insert(number).second)
                return "supplementary number " + std::to_string(number) + " appears twice";
        }
    }
    const bool early_number = draw.draw_number && *draw.draw_number < era.first_draw;
    const bool early_date = !draw.draw_number && !draw.date.empty() && draw.date < era.first_date;
    if (early_number || early_date) {
        return "drawn before the current " + era.description + " format, which began with draw " +
               std::to_string(era.first_draw) + " on " + era.first_date;
    }
    return {};
}

std::vector<SourceRow> read_workbook_rows(const fs::path& file_path, std::string_view game_name) {
    const int main_count = game_rules(game_name).main;
    xlsx::Workbook workbook = xlsx::Workbook::open(file_path);
    std::vector<SourceRow> rows;
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        xlsx::Worksheet sheet = workbook.read_worksheet(i);
        std::map<int, ColumnRole> roles;
        workbook.for_each_row(sheet, [&](const xlsx::SheetRow& row) {
            if (row.index == 1) {
                for (const auto& cell : row) {
                    if (cell.value.kind == xlsx::CellKind::Text)
                        roles[cell.column] = role_of_header(cell.value.text);
                }
                return;
            }
            SourceRow out;
            out.line = static_cast<std::size_t>(row.index);
            Numbers numbers;
            for (const auto& cell : row) {
                auto role = roles.find(cell.column);
                ColumnRole kind = role == roles.end() ? ColumnRole::Numbers : role->second;
                if (kind == ColumnRole::Numbers && cell.value.kind == xlsx::CellKind::DateTime)
                    kind = ColumnRole::Date;
                if (kind == ColumnRole::Ignored || cell.value.kind == xlsx::CellKind::Empty)
                    continue;
                if (kind == ColumnRole::DrawNumber) {
                    auto number = small_number(trim(cell_as_text(cell.value)));
                    if (number && *number > 0)
                        out.draw.draw_number = *number;
                    else if (out.problem.empty())
                        out.problem =
                            "the draw number " + cell_as_text(cell.value) + " is not a whole number";
                } else if (kind == ColumnRole::Date) {
                    if (cell.value.kind == xlsx::CellKind::DateTime) {
                        const auto& d = cell.value.date_time;
                        out.draw.date = iso_date_text({d.year, d.month, d.day});
                    } else if (auto date = parse_draw_date(cell_as_text(cell.value))) {
                        out.draw.date = *date;
                    } else if (out.problem.empty()) {
                        out.problem = "the date " + cell_as_text(cell.value) + " is not a date";
                    }
                } else if (!append_cell_numbers(cell.value, numbers) && out.problem.empty()) {
                    out.problem = "the cell " + xlsx::column_letters(cell.column) +
                                  std::to_string(row.index) + " holds " + cell_as_text(cell.value) +
                                  ", not numbers";
                }
            }
            if (numbers.empty() && !out.draw.draw_number && out.problem.empty())
                return;
            const auto split_at = std::min(numbers.size(), static_cast<std::size_t>(main_count));
            out.draw.main.assign(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(split_at));
            out.draw.secondary.assign(numbers.begin() + static_cast<std::ptrdiff_t>(split_at), numbers.end());
            rows.push_back(std::move(out));
        });
    }
    return rows;
}

GameHistory load_game_draw_records(const Workspace& workspace, std::string_view game_name) {
    try {
        return load_game_draw_records(resolve_game_data_file(workspace, game_name), game_name);
    } catch (const std::exception& failure) {
        GameHistory history;
        history.game = std::string(game_name);
        history.status = std::string("Could not read the ") + history.game + " workbook: " + failure.what();
        return history;
    }
}

GameHistory load_game_draw_records(const fs::path& file, std::string_view game_name) {
    GameHistory history;
    history.game = std::string(game_name);
    try {
        std::error_code error;
        if (!fs::exists(file, error)) {
            history.status = "No data file found for " + history.game + ".";
            return history;
        }
        // The same draws the run reads: main numbers of the game's count and range.
        const GameRules& rules = game_rules(game_name);
        for (auto& row : read_workbook_rows(file, game_name)) {
            const auto& main = row.draw.main;
            if (row.problem.empty() && static_cast<int>(main.size()) == rules.main &&
                std::all_of(main.begin(), main.end(), [&](int n) { return n >= 1 && n <= rules.range; })) {
                history.draws.push_back(std::move(row.draw));
            }
        }
        if (history.draws.empty())
            history.status = no_usable_draws_notice(game_name);
    } catch (const std::exception& failure) {
        history.draws.clear();
        history.status = std::string("Could not read the ") + history.game + " workbook: " + failure.what();
    }
    return history;
}

}  // namespace bv
