#include "vault/tracked_divisions.h"

#include <algorithm>

#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "engine/prizes.h"
#include "engine/system_divisions.h"

namespace bv {

namespace {

Numbers numbers_at(const Json& record, const char* key) {
    Numbers numbers;
    auto found = record.find(key);
    if (found == record.end() || !found->is_array())
        return numbers;
    for (const auto& item : *found) {
        if (item.is_number_integer())
            numbers.push_back(item.get<int>());
    }
    return numbers;
}

Json optional_json(const std::optional<double>& value) {
    return value ? Json(*value) : Json();
}

void add_system_fields(TrackedResult& result, std::string_view game, const Numbers& saved,
                       const Numbers& saved_bonus, const Json& dividends) {
    const SystemDivisions won = count_system_divisions(game, draw_number_of(result), saved, saved_bonus,
                                                       numbers_at(result, "latest_main_numbers"),
                                                       numbers_at(result, "latest_bonus_numbers"));
    const auto best = best_system_division(won);
    result["division"] = best ? Json(*best) : Json();
    result["prize"] = optional_json(system_prize_total(won, dividends));
    result["prize_text"] = system_prize_text(won, dividends);
    result["system_divisions"] = system_divisions_json(won);
}

void add_line_fields(TrackedResult& result, std::string_view game, const LineHits& hits,
                     const Json& dividends) {
    const DivisionOutcome outcome =
        division_for(game, draw_number_of(result), hits.main_hits, hits.supp_hits, hits.powerball_hit);
    result["division"] = outcome.division ? Json(*outcome.division) : Json();
    result["prize"] =
        optional_json(outcome.division ? dividend_for(dividends, *outcome.division) : std::nullopt);
    result["prize_text"] = prize_text(outcome, dividends);
}

std::string route_division(const TrackedResult& result) {
    return json_string(result, "saved_line_name") + " -> " + tracked_division_text(result) + " (Draw " +
           draw_number_text(result.value("draw_number", Json())) + ")";
}

}  // namespace

void add_division_fields(TrackedResult& result, const LatestResult& latest_result) {
    const std::string game = json_string(result, "game");
    if (!result.is_object() || !is_known_game(game))
        return;
    const GameRules& rules = game_rules(game);
    const Json dividends =
        latest_result.is_object() ? latest_result.value("dividends", Json::array()) : Json::array();
    const Numbers saved = numbers_at(result, "saved_numbers");
    const Numbers saved_bonus = numbers_at(result, "saved_bonus_numbers");
    const LineHits hits = line_hits(rules, saved, saved_bonus, numbers_at(result, "latest_main_numbers"),
                                    numbers_at(result, "latest_bonus_numbers"));
    result["supp_hits"] = hits.supp_hits;
    const bool valid =
        std::all_of(saved.begin(), saved.end(), [&](int n) { return n >= 1 && n <= rules.range; });
    if (valid && static_cast<int>(saved.size()) > rules.main) {
        add_system_fields(result, game, saved, saved_bonus, dividends);
    } else {
        add_line_fields(result, game, hits, dividends);
    }
    result["dividends"] = dividends;
}

std::string tracked_division_text(const TrackedResult& result) {
    if (!result.is_object())
        return {};
    auto stored = result.find("prize_text");
    if (stored != result.end() && stored->is_string())
        return stored->get<std::string>();
    TrackedResult worked_out = result;
    add_division_fields(worked_out, Json::object());
    return json_string(worked_out, "prize_text");
}

std::string build_vault_division_text(const VaultSnapshot& snapshot,
                                      const std::vector<TrackedResult>& recent_updates) {
    if (!recent_updates.empty())
        return "Latest division: " + route_division(recent_updates.front());
    if (!snapshot.tracked_results.empty())
        return "Latest division: " + route_division(snapshot.tracked_results.front());
    return "Latest division: nothing tracked yet for this game.";
}

}  // namespace bv
