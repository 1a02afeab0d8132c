#include "engine/prize_divisions.h"

#include <gtest/gtest.h>

#include <map>

#include "common/errors.h"
#include "engine/prizes.h"
#include "engine/system_divisions.h"

namespace bv {
namespace {

constexpr std::optional<long long> LATEST = std::nullopt;

struct DivisionCase {
    const char* name;
    const char* game;
    std::optional<long long> draw;
    int main_hits;
    int supp_hits;
    bool powerball_hit;
    std::optional<int> division;
    bool older_format = false;
};

class DivisionFor : public testing::TestWithParam<DivisionCase> {};

TEST_P(DivisionFor, JudgesTheLineByTheRulesOfItsDraw) {
    const auto& row = GetParam();
    const DivisionOutcome outcome =
        division_for(row.game, row.draw, row.main_hits, row.supp_hits, row.powerball_hit);
    EXPECT_EQ(outcome.division, row.division);
    EXPECT_EQ(outcome.older_format, row.older_format);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, DivisionFor,
    testing::Values(
        DivisionCase{"saturday_six_main", "Saturday Lotto", LATEST, 6, 0, false, 1},
        DivisionCase{"saturday_five_and_a_supp", "Saturday Lotto", LATEST, 5, 1, false, 2},
        DivisionCase{"saturday_five_alone", "Saturday Lotto", LATEST, 5, 0, false, 3},
        DivisionCase{"saturday_four_with_both_supps_stays_four", "Saturday Lotto", LATEST, 4, 2, false, 4},
        DivisionCase{"saturday_three_and_both_supps", "Saturday Lotto", LATEST, 3, 2, false, 5},
        DivisionCase{"saturday_three_alone_since_4093", "Saturday Lotto", 4093, 3, 0, false, 6},
        DivisionCase{"saturday_two_and_both_supps_since_4093_wins_nothing", "Saturday Lotto", 4093, 2, 2,
                     false, std::nullopt},
        DivisionCase{"saturday_three_alone_before_4093_wins_nothing", "Saturday Lotto", 4092, 3, 0, false,
                     std::nullopt},
        DivisionCase{"saturday_two_and_both_supps_before_4093", "Saturday Lotto", 4092, 2, 2, false, 6},
        DivisionCase{"saturday_one_and_one_supp_wins_nothing", "Saturday Lotto", 4092, 1, 1, false,
                     std::nullopt},
        DivisionCase{"weekday_one_and_both_supps", "Weekday Windfall", LATEST, 1, 2, false, 6},
        DivisionCase{"weekday_two_and_both_supps", "Weekday Windfall", LATEST, 2, 2, false, 6},
        DivisionCase{"weekday_none_and_both_supps_wins_nothing", "Weekday Windfall", LATEST, 0, 2, false,
                     std::nullopt},
        DivisionCase{"weekday_three_alone_wins_nothing", "Weekday Windfall", LATEST, 3, 0, false,
                     std::nullopt},
        DivisionCase{"weekday_two_and_one_supp_wins_nothing", "Weekday Windfall", LATEST, 2, 1, false,
                     std::nullopt},
        DivisionCase{"oz_seven_main", "Oz Lotto", LATEST, 7, 0, false, 1},
        DivisionCase{"oz_six_and_a_supp", "Oz Lotto", LATEST, 6, 1, false, 2},
        DivisionCase{"oz_six_alone", "Oz Lotto", LATEST, 6, 0, false, 3},
        DivisionCase{"oz_five_and_two_supps", "Oz Lotto", LATEST, 5, 2, false, 4},
        DivisionCase{"oz_five_alone", "Oz Lotto", LATEST, 5, 0, false, 5},
        DivisionCase{"oz_four_and_three_supps", "Oz Lotto", LATEST, 4, 3, false, 6},
        DivisionCase{"oz_three_and_the_third_supp", "Oz Lotto", LATEST, 3, 3, false, 7},
        DivisionCase{"oz_three_alone_wins_nothing", "Oz Lotto", LATEST, 3, 0, false, std::nullopt},
        DivisionCase{"oz_seven_from_45_is_an_older_format", "Oz Lotto", 1473, 7, 0, false, std::nullopt,
                     true},
        DivisionCase{"oz_from_draw_1474", "Oz Lotto", 1474, 3, 1, false, 7},
        DivisionCase{"powerball_seven_and_powerball", "Powerball", LATEST, 7, 0, true, 1},
        DivisionCase{"powerball_seven_alone", "Powerball", LATEST, 7, 0, false, 2},
        DivisionCase{"powerball_six_and_powerball", "Powerball", LATEST, 6, 0, true, 3},
        DivisionCase{"powerball_six_alone_ranks_above_five_and_powerball", "Powerball", LATEST, 6, 0, false,
                     4},
        DivisionCase{"powerball_five_and_powerball", "Powerball", LATEST, 5, 0, true, 5},
        DivisionCase{"powerball_four_and_powerball_ranks_above_five_alone", "Powerball", LATEST, 4, 0, true,
                     6},
        DivisionCase{"powerball_five_alone", "Powerball", LATEST, 5, 0, false, 7},
        DivisionCase{"powerball_three_and_powerball", "Powerball", LATEST, 3, 0, true, 8},
        DivisionCase{"powerball_two_and_powerball", "Powerball", LATEST, 2, 0, true, 9},
        DivisionCase{"powerball_one_and_powerball_wins_nothing", "Powerball", LATEST, 1, 0, true,
                     std::nullopt},
        DivisionCase{"powerball_four_alone_wins_nothing", "Powerball", LATEST, 4, 0, false, std::nullopt},
        DivisionCase{"powerball_before_2018_is_an_older_format", "Powerball", 1143, 7, 0, true, std::nullopt,
                     true},
        DivisionCase{"set_for_life_seven_main", "Set for Life", LATEST, 7, 0, false, 1},
        DivisionCase{"set_for_life_four_and_a_supp", "Set for Life", LATEST, 4, 1, false, 6},
        DivisionCase{"set_for_life_four_alone", "Set for Life", LATEST, 4, 0, false, 7},
        DivisionCase{"set_for_life_three_and_a_supp", "Set for Life", LATEST, 3, 2, false, 8},
        DivisionCase{"set_for_life_three_alone_wins_nothing", "Set for Life", LATEST, 3, 0, false,
                     std::nullopt},
        DivisionCase{"set_for_life_eight_from_37_is_an_older_format", "Set for Life", 1690, 7, 0, false,
                     std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DivisionRules, EveryCurrentTableNumbersItsDivisionsWithoutGapsOrOverlaps) {
    for (std::string_view game : GAME_NAMES) {
        SCOPED_TRACE(std::string(game));
        const GameRules& rules = game_rules(game);
        const DivisionRuleSet& set = division_rules_for(game, LATEST);
        std::map<int, int> cells_per_division;
        for (int main = 0; main <= rules.main; ++main) {
            for (int supp = 0; main + supp <= rules.main && supp <= rules.supp.value_or(0); ++supp) {
                for (bool powerball : {false, true}) {
                    int matches = 0;
                    for (const auto& condition : set.conditions) {
                        matches += condition.main_hits == main && supp >= condition.min_supp &&
                                   supp <= condition.max_supp &&
                                   (!condition.powerball || *condition.powerball == powerball);
                    }
                    EXPECT_LE(matches, 1) << main << " main, " << supp << " supp";
                    if (auto division = division_in(set, {main, supp, powerball}))
                        ++cells_per_division[*division];
                }
            }
        }
        ASSERT_EQ(static_cast<int>(cells_per_division.size()), set.division_count());
        EXPECT_EQ(cells_per_division.begin()->first, 1);
        EXPECT_EQ(cells_per_division.rbegin()->first, set.division_count());
    }
}

TEST(DivisionRules, AnUnknownDrawNumberIsJudgedByTheNewestRules) {
    EXPECT_EQ(division_for("Saturday Lotto", LATEST, 3, 0, false).division, 6);
    EXPECT_EQ(division_for("Oz Lotto", LATEST, 7, 0, false).older_format, false);
    EXPECT_THROW(division_rule_sets("Keno"), ValueError);
}

TEST(LineHitsOfADraw, CountsSuppsApartAndThePowerballOnlyForPowerball) {
    const LineHits saturday =
        line_hits(game_rules("Saturday Lotto"), {1, 2, 3, 4, 40, 41}, {}, {1, 2, 3, 10, 11, 12}, {40, 41});
    EXPECT_EQ(saturday.main_hits, 3);
    EXPECT_EQ(saturday.supp_hits, 2);
    EXPECT_FALSE(saturday.powerball_hit);
    // The Powerball comes from its own barrel: 7 among the main numbers is no Powerball hit.
    const LineHits powerball =
        line_hits(game_rules("Powerball"), {1, 2, 3, 4, 5, 6, 7}, {9}, {1, 2, 20, 21, 22, 23, 24}, {7});
    EXPECT_EQ(powerball.main_hits, 2);
    EXPECT_EQ(powerball.supp_hits, 0);
    EXPECT_FALSE(powerball.powerball_hit);
    EXPECT_TRUE(
        line_hits(game_rules("Powerball"), {1, 2, 3, 4, 5, 6, 7}, {7}, {1, 2, 20, 21, 22, 23, 24}, {7})
            .powerball_hit);
}

TEST(PrizeTexts, NameTheDividendWhenTheRecordHasOne) {
    const Dividends dividends = {{1, 0, 0.0}, {3, 12, 6543.1}, {6, 30000, std::nullopt}};
    EXPECT_EQ(prize_text({3, false}, dividends), "Division 3 - $6,543.10");
    // A won division whose dividend was not published says so, never nothing.
    EXPECT_EQ(prize_text({6, false}, dividends), "Division 6 - prize not published");
    EXPECT_EQ(prize_text({1, false}, dividends), "Division 1 - prize not published");
    EXPECT_EQ(prize_text({2, false}, Dividends{}), "Division 2 - prize not published");
    EXPECT_EQ(prize_text({2, false}, Dividends{}, PRIZE_OF_TYPED_DRAW),
              "Division 2 - prize not known for a typed draw");
    // A figure no game pays is a fault in the answer, not a prize of 63 digits.
    EXPECT_EQ(prize_text({3, false}, Dividends{{3, std::nullopt, 1e300}}),
              "Division 3 - prize not published");
    EXPECT_EQ(prize_text({std::nullopt, false}, dividends), "No prize division");
    EXPECT_EQ(prize_text({std::nullopt, true}, dividends), "No division (older game format)");
    EXPECT_EQ(format_money(1234567.005), "$1,234,567.00");
    EXPECT_EQ(format_money(12.5), "$12.50");
    EXPECT_EQ(format_money(999.999), "$1,000.00");
}

// Every standard line of the system, judged one by one.
std::map<int, std::uint64_t> listed_divisions(std::string_view game, const Numbers& system,
                                              const Numbers& powerball, const Numbers& draw_main,
                                              const Numbers& draw_bonus) {
    const GameRules& rules = game_rules(game);
    std::map<int, std::uint64_t> won;
    Numbers line;
    auto pick = [&](auto&& self, std::size_t from) -> void {
        if (static_cast<int>(line.size()) == rules.main) {
            const LineHits hits = line_hits(rules, line, powerball, draw_main, draw_bonus);
            if (auto division =
                    division_for(game, LATEST, hits.main_hits, hits.supp_hits, hits.powerball_hit).division)
                ++won[*division];
            return;
        }
        for (std::size_t i = from; i < system.size(); ++i) {
            line.push_back(system[i]);
            self(self, i + 1);
            line.pop_back();
        }
    };
    pick(pick, 0);
    return won;
}

TEST(SystemDivisionCount, SystemTenOfSaturdayLottoMatchesItsTwoHundredAndTenLines) {
    // Four winning numbers and both supplementaries among the ten.
    const Numbers system = {2, 7, 11, 19, 23, 30, 33, 38, 40, 44};
    const Numbers draw_main = {2, 11, 19, 30, 5, 6};
    const Numbers draw_bonus = {33, 44};
    const SystemDivisions counted =
        count_system_divisions("Saturday Lotto", LATEST, system, {}, draw_main, draw_bonus);
    const auto listed = listed_divisions("Saturday Lotto", system, {}, draw_main, draw_bonus);
    EXPECT_EQ(counted.lines, listed);
    // 4 main in C(6,2) = 15 lines; 3 main + 1 or 2 supps: C(4,3) x (C(2,1) C(4,2) + C(2,2) C(4,1)) = 64
    // lines; 3 main and no supp: C(4,3) x C(4,3) = 16 lines.
    EXPECT_EQ(counted.lines, (std::map<int, std::uint64_t>{{4, 15}, {5, 64}, {6, 16}}));
    EXPECT_EQ(best_system_division(counted), 4);
}

TEST(SystemDivisionCount, AgreesWithListingTheLinesForEveryGame) {
    struct Row {
        const char* game;
        Numbers system;
        Numbers powerball;
        Numbers draw_main;
        Numbers draw_bonus;
    };
    const Row rows[] = {
        {"Weekday Windfall", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {1, 20, 21, 22, 23, 24}, {8, 9}},
        {"Oz Lotto", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {1, 2, 3, 4, 5, 30, 31}, {6, 7, 40}},
        {"Powerball", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {4}, {1, 2, 3, 4, 5, 6, 30}, {4}},
        {"Powerball", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {5}, {1, 2, 3, 4, 5, 6, 7}, {4}},
        {"Set for Life", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {1, 2, 3, 4, 30, 31, 32}, {5, 44}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.game);
        const auto counted = count_system_divisions(row.game, LATEST, row.system, row.powerball,
                                                    row.draw_main, row.draw_bonus);
        EXPECT_EQ(counted.lines,
                  listed_divisions(row.game, row.system, row.powerball, row.draw_main, row.draw_bonus));
        EXPECT_FALSE(counted.lines.empty());
    }
}

TEST(SystemDivisionCount, AnOlderFormatDrawWinsNothingAndSaysSo) {
    const auto counted =
        count_system_divisions("Oz Lotto", 1000, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {1, 2, 3, 4, 5, 6, 7}, {8, 9});
    EXPECT_TRUE(counted.older_format);
    EXPECT_TRUE(counted.lines.empty());
    EXPECT_EQ(system_prize_text(counted, Dividends{}), "No division (older game format)");
}

TEST(SystemPrizeTexts, ListEveryWinningDivisionWithItsTotalWhenAllDividendsAreKnown) {
    SystemDivisions won;
    won.lines = {{4, 15}, {6, 16}};
    const Dividends both = {{4, std::nullopt, 50.0}, {6, std::nullopt, 10.25}};
    EXPECT_EQ(system_prize_text(won, both),
              "Division 4 x 15 - $50.00, Division 6 x 16 - $10.25 (total $914.00)");
    EXPECT_EQ(system_prize_total(won, both), 914.0);
    const Dividends one = {{4, std::nullopt, 50.0}};
    EXPECT_EQ(system_prize_text(won, one), "Division 4 x 15 - $50.00, Division 6 x 16 - prize not published");
    EXPECT_EQ(system_prize_total(won, one), std::nullopt);
    EXPECT_EQ(system_prize_text(SystemDivisions{}, both), "No prize division");
}

}  // namespace
}  // namespace bv
