/*
 * Works out which prize division a saved line reached in a checked draw and words it for display.
 * add_division_fields counts the hits, then fills the winnings either as one line or as a system
 * of more numbers than the game draws. The text functions use the winnings a check already carries
 * and otherwise work them out on a copy.
 */
#include "vault/tracked_divisions.h"

#include <algorithm>
#include <map>

#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "engine/prizes.h"
#include "engine/system_divisions.h"

namespace bv {

namespace {

void add_system_fields(TrackedWinnings& winnings, const TrackedResult& result, const Dividends& dividends) {
    const SystemDivisions won = count_system_divisions(
        result.game, result.draw_number.value(), result.saved_numbers, result.saved_bonus_numbers,
        result.latest_main_numbers, result.latest_bonus_numbers);
    winnings.division = best_system_division(won);
    winnings.prize = system_prize_total(won, dividends);
    winnings.prize_text = system_prize_text(won, dividends);
    std::map<int, long long> lines;
    for (const auto& [division, count] : won.lines)
        lines[division] = static_cast<long long>(count);
    winnings.system_divisions = std::move(lines);
}

void add_line_fields(TrackedWinnings& winnings, const TrackedResult& result, const LineHits& hits,
                     const Dividends& dividends) {
    const DivisionOutcome outcome = division_for(result.game, result.draw_number.value(), hits.main_hits,
                                                 hits.supp_hits, hits.powerball_hit);
    winnings.division = outcome.division;
    // Without a division no dividend is looked up and the prize is null; the text is still built
    // from the outcome.
    winnings.prize = outcome.division ? dividend_for(dividends, *outcome.division) : std::nullopt;
    winnings.prize_text = prize_text(outcome, dividends);
}

std::string route_division(const TrackedResult& result) {
    return result.saved_line_name + " -> " + tracked_division_text(result) + " (Draw " +
           draw_number_text(result.draw_number) + ")";
}

}  // namespace

void add_division_fields(TrackedResult& result, const LatestResult& latest_result) {
    // An unknown game has no rules to count by, so a check without winnings stays without them,
    // which tracked_division_text turns into an empty string.
    if (!is_known_game(result.game))
        return;
    const GameRules& rules = game_rules(result.game);
    TrackedWinnings winnings;
    winnings.dividends = latest_result.dividends;
    const LineHits hits = line_hits(rules, result.saved_numbers, result.saved_bonus_numbers,
                                    result.latest_main_numbers, result.latest_bonus_numbers);
    winnings.supp_hits = hits.supp_hits;
    const Numbers& saved = result.saved_numbers;
    // A system needs valid numbers and more of them than the game draws: where rules.main is 6,
    // eight numbers in range take the system path and six the line path. One number outside 1 to
    // range sends a line of eight to add_line_fields too.
    const bool valid =
        std::all_of(saved.begin(), saved.end(), [&](int n) { return n >= 1 && n <= rules.range; });
    if (valid && static_cast<int>(saved.size()) > rules.main) {
        add_system_fields(winnings, result, winnings.dividends);
    } else {
        add_line_fields(winnings, result, hits, winnings.dividends);
    }
    result.winnings = std::move(winnings);
}

std::string tracked_division_text(const TrackedResult& result) {
    if (result.winnings)
        return result.winnings->prize_text;
    // The caller's check is const, so a copy is filled. The empty LatestResult brings no
    // dividends, hence a text without a prize.
    TrackedResult worked_out = result;
    add_division_fields(worked_out, LatestResult{});
    return worked_out.winnings ? worked_out.winnings->prize_text : std::string();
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
