#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "engine/game_rules.h"

namespace bv {

// What one standard line holds of a draw: main numbers among its winning numbers,
// numbers among its supplementaries, and whether its Powerball is the drawn one.
struct LineHits {
    int main_hits = 0;
    int supp_hits = 0;
    bool powerball_hit = false;
};

// One way to win a division: exactly `main_hits` winning numbers, from `min_supp` to
// `max_supp` supplementaries, and, where it is set, the Powerball hit (true) or missed
// (false). Main numbers and supplementaries never stand in for each other.
struct DivisionCondition {
    int division = 0;
    int main_hits = 0;
    int min_supp = 0;
    int max_supp = 0;
    std::optional<bool> powerball;
};

// The divisions of a game from one draw number on. An older matrix (fewer numbers in
// the barrel, fewer supplementaries) has no conditions: its draws are not judged here.
struct DivisionRuleSet {
    long long first_draw = 0;
    bool older_format = false;
    // What each division asks for, division 1 first.
    std::vector<std::string> descriptions;
    std::vector<DivisionCondition> conditions;

    int division_count() const { return static_cast<int>(descriptions.size()); }
};

// A line judged against a draw: the division it wins, if any.
struct DivisionOutcome {
    std::optional<int> division;
    bool older_format = false;

    bool operator==(const DivisionOutcome&) const = default;
};

// The game's rule sets, oldest first; throws ValueError for an unknown game.
const std::vector<DivisionRuleSet>& division_rule_sets(std::string_view game_name);
// The set that judges the draw: the newest that starts at or before it, the newest of all
// when the draw number is unknown (the latest draw).
const DivisionRuleSet& division_rules_for(std::string_view game_name, std::optional<long long> draw_number);

// The highest division the hits qualify for under the set, or none.
std::optional<int> division_in(const DivisionRuleSet& rules, const LineHits& hits);
DivisionOutcome division_for(std::string_view game_name, std::optional<long long> draw_number, int main_hits,
                             int supp_hits, bool powerball_hit);

// What a line holds of a draw. `draw_bonus` is the draw's supplementaries, or its Powerball
// first; `line_powerball` the line's Powerball (empty when none was chosen).
LineHits line_hits(const GameRules& rules, const Numbers& line, const Numbers& line_powerball,
                   const Numbers& draw_main, const Numbers& draw_bonus);

// "Division 3", "No prize division" or "No division (older game format)".
std::string division_text(const DivisionOutcome& outcome);

}  // namespace bv
