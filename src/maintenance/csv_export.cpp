#include "maintenance/csv_export.h"

#include "common/atomic_file.h"
#include "engine/game_rules.h"
#include "engine/odds.h"

namespace bv {

namespace {

std::string csv_field(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void append_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += csv_field(fields[i]);
    }
    out += "\r\n";
}

std::vector<std::string> result_row(const RunResult& result) {
    return {result.title.empty() ? result.type : result.title,
            result.type,
            format_numbers(result.numbers),
            result.bonus_label,
            result.bonus_numbers.empty() ? std::string() : format_numbers(result.bonus_numbers),
            result.score ? std::to_string(*result.score) : std::string()};
}

void append_odds_rows(std::string& out, std::string_view game_name) {
    const GameOdds odds = compute_odds(game_name);
    out += "\r\n";
    append_row(out, {"Division", "Needs", "Odds of one line (" + odds.game + ")"});
    for (const auto& division : odds.divisions)
        append_row(out, {"Division " + std::to_string(division.division), division.description,
                         format_odds(division.one_in)});
    append_row(out, {"Any prize", "", format_odds(odds.any_prize_one_in)});
}

}  // namespace

std::string build_run_csv(const std::vector<RunResult>& results, const std::vector<InsightCard>& cards,
                          std::string_view game_name) {
    std::string out;
    append_row(out, {"Title", "Type", "Numbers", "Bonus Label", "Bonus Numbers", "Score"});
    for (const auto& result : results)
        append_row(out, result_row(result));
    if (!cards.empty()) {
        out += "\r\n";
        append_row(out, {"Insight Title", "Insight Body"});
        for (const auto& [title, body] : cards)
            append_row(out, {title, body});
    }
    // Readers take row 1 as the header, so the odds table follows everything else.
    if (!game_name.empty())
        append_odds_rows(out, game_name);
    return out;
}

void write_run_csv(const std::filesystem::path& target, const std::vector<RunResult>& results,
                   const std::vector<InsightCard>& cards, std::string_view game_name) {
    write_file_atomic(target, build_run_csv(results, cards, game_name), NewFileAccess::Everyone);
}

}  // namespace bv
