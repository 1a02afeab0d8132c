#include "engine/prize_divisions.h"

#include <algorithm>
#include <set>

#include "common/errors.h"

namespace bv {

namespace {

struct GameDivisions {
    std::string_view game;
    std::vector<DivisionRuleSet> sets;
};

DivisionCondition hits(int division, int main_hits, int min_supp = 0, int max_supp = 3) {
    return {division, main_hits, min_supp, max_supp, std::nullopt};
}

DivisionCondition powerball(int division, int main_hits, bool powerball_hit) {
    return {division, main_hits, 0, 0, powerball_hit};
}

DivisionRuleSet older_format() {
    return {0, true, {}, {}};
}

// Divisions 1 to 5 of the two 6 from 45 games; they differ in Division 6 alone.
std::vector<DivisionCondition> six_from_45(std::vector<DivisionCondition> division_six) {
    std::vector<DivisionCondition> conditions = {hits(1, 6), hits(2, 5, 1), hits(3, 5, 0, 0), hits(4, 4),
                                                 hits(5, 3, 1)};
    conditions.insert(conditions.end(), division_six.begin(), division_six.end());
    return conditions;
}

const std::vector<std::string> SIX_FROM_45_DESCRIPTIONS = {
    "6 winning numbers", "5 winning numbers + 1 supplementary", "5 winning numbers", "4 winning numbers",
    "3 winning numbers + 1 or 2 supplementaries"};

std::vector<std::string> with(std::vector<std::string> descriptions, const std::string& last) {
    descriptions.push_back(last);
    return descriptions;
}

DivisionRuleSet both_supps_division_six(long long first_draw) {
    return {first_draw, false, with(SIX_FROM_45_DESCRIPTIONS, "1 or 2 winning numbers + 2 supplementaries"),
            six_from_45({hits(6, 1, 2, 2), hits(6, 2, 2, 2)})};
}

// Draw numbers at which each game's present matrix or division table began: Saturday
// Lotto's Division 6 became "3 winning numbers" at draw 4093 (10 October 2020); Oz Lotto
// went to 7 from 47 with three supplementaries at draw 1474 (17 May 2022); Powerball to
// 7 from 35 with nine divisions at draw 1144 (19 April 2018); Set for Life to 7 from 44
// at draw 1691 (23 March 2020).
const std::vector<GameDivisions>& division_table() {
    static const std::vector<GameDivisions> table = {
        {"Saturday Lotto",
         {both_supps_division_six(0),
          {4093, false, with(SIX_FROM_45_DESCRIPTIONS, "3 winning numbers"),
           six_from_45({hits(6, 3, 0, 0)})}}},
        {"Weekday Windfall", {both_supps_division_six(0)}},
        {"Oz Lotto",
         {older_format(),
          {1474,
           false,
           {"7 winning numbers", "6 winning numbers + 1 supplementary", "6 winning numbers",
            "5 winning numbers + 1 or 2 supplementaries", "5 winning numbers", "4 winning numbers",
            "3 winning numbers + 1 to 3 supplementaries"},
           {hits(1, 7), hits(2, 6, 1), hits(3, 6, 0, 0), hits(4, 5, 1), hits(5, 5, 0, 0), hits(6, 4),
            hits(7, 3, 1)}}}},
        // Not monotone in the main hits: 4 + Powerball ranks above 5 alone, 6 alone above 5 + Powerball.
        {"Powerball",
         {older_format(),
          {1144,
           false,
           {"7 winning numbers + Powerball", "7 winning numbers", "6 winning numbers + Powerball",
            "6 winning numbers", "5 winning numbers + Powerball", "4 winning numbers + Powerball",
            "5 winning numbers", "3 winning numbers + Powerball", "2 winning numbers + Powerball"},
           {powerball(1, 7, true), powerball(2, 7, false), powerball(3, 6, true), powerball(4, 6, false),
            powerball(5, 5, true), powerball(6, 4, true), powerball(7, 5, false), powerball(8, 3, true),
            powerball(9, 2, true)}}}},
        {"Set for Life",
         {older_format(),
          {1691,
           false,
           {"7 winning numbers", "6 winning numbers + 1 supplementary", "6 winning numbers",
            "5 winning numbers + 1 or 2 supplementaries", "5 winning numbers",
            "4 winning numbers + 1 or 2 supplementaries", "4 winning numbers",
            "3 winning numbers + 1 or 2 supplementaries"},
           {hits(1, 7), hits(2, 6, 1), hits(3, 6, 0, 0), hits(4, 5, 1), hits(5, 5, 0, 0), hits(6, 4, 1),
            hits(7, 4, 0, 0), hits(8, 3, 1)}}}},
    };
    return table;
}

bool meets(const DivisionCondition& condition, const LineHits& hits) {
    return hits.main_hits == condition.main_hits && hits.supp_hits >= condition.min_supp &&
           hits.supp_hits <= condition.max_supp &&
           (!condition.powerball || *condition.powerball == hits.powerball_hit);
}

int count_common(const Numbers& line, const Numbers& drawn) {
    const std::set<int> held(line.begin(), line.end());
    const std::set<int> wanted(drawn.begin(), drawn.end());
    return static_cast<int>(
        std::count_if(held.begin(), held.end(), [&](int n) { return wanted.count(n) > 0; }));
}

}  // namespace

const std::vector<DivisionRuleSet>& division_rule_sets(std::string_view game_name) {
    for (const auto& entry : division_table()) {
        if (entry.game == game_name)
            return entry.sets;
    }
    throw ValueError("Unknown game: " + std::string(game_name));
}

const DivisionRuleSet& division_rules_for(std::string_view game_name, std::optional<long long> draw_number) {
    const auto& sets = division_rule_sets(game_name);
    if (!draw_number)
        return sets.back();
    const DivisionRuleSet* chosen = &sets.front();
    for (const auto& set : sets) {
        if (set.first_draw <= *draw_number)
            chosen = &set;
    }
    return *chosen;
}

std::optional<int> division_in(const DivisionRuleSet& rules, const LineHits& hits) {
    std::optional<int> best;
    for (const auto& condition : rules.conditions) {
        if (meets(condition, hits) && (!best || condition.division < *best))
            best = condition.division;
    }
    return best;
}

DivisionOutcome division_for(std::string_view game_name, std::optional<long long> draw_number, int main_hits,
                             int supp_hits, bool powerball_hit) {
    const DivisionRuleSet& rules = division_rules_for(game_name, draw_number);
    if (rules.older_format)
        return {std::nullopt, true};
    return {division_in(rules, {main_hits, supp_hits, powerball_hit}), false};
}

LineHits line_hits(const GameRules& rules, const Numbers& line, const Numbers& line_powerball,
                   const Numbers& draw_main, const Numbers& draw_bonus) {
    LineHits hits;
    hits.main_hits = count_common(line, draw_main);
    if (rules.has_powerball()) {
        hits.powerball_hit =
            !line_powerball.empty() && !draw_bonus.empty() && line_powerball.front() == draw_bonus.front();
    } else {
        hits.supp_hits = count_common(line, draw_bonus);
    }
    return hits;
}

std::string division_text(const DivisionOutcome& outcome) {
    if (outcome.older_format)
        return "No division (older game format)";
    if (!outcome.division)
        return "No prize division";
    return "Division " + std::to_string(*outcome.division);
}

}  // namespace bv
