#include "engine/odds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/errors.h"
#include "engine/game_rules.h"
#include "engine/prize_divisions.h"

namespace bv {
namespace {

// The odds of one line worked out directly from each division's condition as the
// operator states it, apart from the engine's rule table: the lines that hold m winning
// numbers and s supplementaries, over all lines.
using Condition = std::function<bool(int main, int supp, bool powerball)>;

double direct_one_in(std::string_view game, const Condition& wins) {
    const GameRules& rules = game_rules(game);
    const int supp = rules.supp.value_or(0);
    const double all = std::tgamma(rules.range + 1.0) /
                       (std::tgamma(rules.main + 1.0) * std::tgamma(rules.range - rules.main + 1.0));
    auto choose = [](int n, int k) {
        return k < 0 || k > n
                   ? 0.0
                   : std::round(std::tgamma(n + 1.0) / (std::tgamma(k + 1.0) * std::tgamma(n - k + 1.0)));
    };
    double share = 0;
    for (int m = 0; m <= rules.main; ++m) {
        for (int s = 0; s <= supp && m + s <= rules.main; ++s) {
            const double lines = choose(rules.main, m) * choose(supp, s) *
                                 choose(rules.range - rules.main - supp, rules.main - m - s);
            if (!rules.has_powerball()) {
                share += wins(m, s, false) ? lines / all : 0;
                continue;
            }
            const double balls = *rules.powerball_range;
            share += wins(m, 0, true) ? lines / all / balls : 0;
            share += wins(m, 0, false) ? lines / all * (balls - 1) / balls : 0;
        }
    }
    return 1 / share;
}

struct PublishedCase {
    const char* name;
    const char* game;
    int division;  // 0: any prize
    double published;
    Condition condition;
};

class PublishedOdds : public testing::TestWithParam<PublishedCase> {};

TEST_P(PublishedOdds, ComeOutWithinTheOperatorsRoundingAndMatchTheDirectCount) {
    const auto& row = GetParam();
    const GameOdds odds = compute_odds(row.game);
    const double computed = row.division == 0
                                ? odds.any_prize_one_in
                                : odds.divisions.at(static_cast<std::size_t>(row.division - 1)).one_in;
    // The operator rounds to a whole number, mostly upwards.
    EXPECT_GE(row.published, std::floor(computed));
    EXPECT_LE(row.published, std::ceil(computed));
    EXPECT_NEAR(computed, direct_one_in(row.game, row.condition), computed * 1e-9);
}

bool any_of_game(std::string_view game, int main, int supp, bool powerball) {
    return division_for(game, std::nullopt, main, supp, powerball).division.has_value();
}

INSTANTIATE_TEST_SUITE_P(
    Operator, PublishedOdds,
    testing::Values(
        PublishedCase{"saturday_division_1", "Saturday Lotto", 1, 8145060,
                      [](int m, int, bool) { return m == 6; }},
        PublishedCase{"saturday_division_2", "Saturday Lotto", 2, 678755,
                      [](int m, int s, bool) { return m == 5 && s >= 1; }},
        PublishedCase{"saturday_division_3", "Saturday Lotto", 3, 36689,
                      [](int m, int s, bool) { return m == 5 && s == 0; }},
        PublishedCase{"saturday_division_4", "Saturday Lotto", 4, 733,
                      [](int m, int, bool) { return m == 4; }},
        PublishedCase{"saturday_division_5", "Saturday Lotto", 5, 297,
                      [](int m, int s, bool) { return m == 3 && s >= 1; }},
        PublishedCase{"saturday_division_6", "Saturday Lotto", 6, 52,
                      [](int m, int s, bool) { return m == 3 && s == 0; }},
        PublishedCase{"saturday_any_prize", "Saturday Lotto", 0, 42,
                      [](int m, int s, bool p) { return any_of_game("Saturday Lotto", m, s, p); }},
        PublishedCase{"weekday_division_6", "Weekday Windfall", 6, 144,
                      [](int m, int s, bool) { return (m == 1 || m == 2) && s == 2; }},
        PublishedCase{"oz_division_1", "Oz Lotto", 1, 62891499, [](int m, int, bool) { return m == 7; }},
        PublishedCase{"oz_division_2", "Oz Lotto", 2, 2994833,
                      [](int m, int s, bool) { return m == 6 && s >= 1; }},
        PublishedCase{"oz_division_3", "Oz Lotto", 3, 242824,
                      [](int m, int s, bool) { return m == 6 && s == 0; }},
        PublishedCase{"oz_division_4", "Oz Lotto", 4, 26270,
                      [](int m, int s, bool) { return m == 5 && s >= 1; }},
        PublishedCase{"oz_division_5", "Oz Lotto", 5, 4497,
                      [](int m, int s, bool) { return m == 5 && s == 0; }},
        PublishedCase{"oz_division_6", "Oz Lotto", 6, 182, [](int m, int, bool) { return m == 4; }},
        PublishedCase{"oz_division_7_counts_all_three_supps", "Oz Lotto", 7, 71,
                      [](int m, int s, bool) { return m == 3 && s >= 1; }},
        PublishedCase{"oz_any_prize", "Oz Lotto", 0, 51,
                      [](int m, int s, bool p) { return any_of_game("Oz Lotto", m, s, p); }},
        PublishedCase{"powerball_division_1", "Powerball", 1, 134490400,
                      [](int m, int, bool p) { return m == 7 && p; }},
        PublishedCase{"powerball_division_2", "Powerball", 2, 7078443,
                      [](int m, int, bool p) { return m == 7 && !p; }},
        PublishedCase{"powerball_division_3", "Powerball", 3, 686176,
                      [](int m, int, bool p) { return m == 6 && p; }},
        PublishedCase{"powerball_division_4", "Powerball", 4, 36115,
                      [](int m, int, bool p) { return m == 6 && !p; }},
        PublishedCase{"powerball_division_5", "Powerball", 5, 16943,
                      [](int m, int, bool p) { return m == 5 && p; }},
        PublishedCase{"powerball_division_6", "Powerball", 6, 1173,
                      [](int m, int, bool p) { return m == 4 && p; }},
        PublishedCase{"powerball_division_7", "Powerball", 7, 892,
                      [](int m, int, bool p) { return m == 5 && !p; }},
        PublishedCase{"powerball_division_8", "Powerball", 8, 188,
                      [](int m, int, bool p) { return m == 3 && p; }},
        PublishedCase{"powerball_division_9", "Powerball", 9, 66,
                      [](int m, int, bool p) { return m == 2 && p; }},
        PublishedCase{"powerball_any_prize", "Powerball", 0, 44,
                      [](int m, int s, bool p) { return any_of_game("Powerball", m, s, p); }},
        PublishedCase{"set_for_life_division_1", "Set for Life", 1, 38320568,
                      [](int m, int, bool) { return m == 7; }},
        PublishedCase{"set_for_life_division_2", "Set for Life", 2, 2737184,
                      [](int m, int s, bool) { return m == 6 && s >= 1; }},
        PublishedCase{"set_for_life_division_4", "Set for Life", 4, 25702,
                      [](int m, int s, bool) { return m == 5 && s >= 1; }},
        PublishedCase{"set_for_life_division_6", "Set for Life", 6, 894,
                      [](int m, int s, bool) { return m == 4 && s >= 1; }},
        PublishedCase{"set_for_life_division_7", "Set for Life", 7, 167,
                      [](int m, int s, bool) { return m == 4 && s == 0; }},
        PublishedCase{"set_for_life_division_8", "Set for Life", 8, 80,
                      [](int m, int s, bool) { return m == 3 && s >= 1; }},
        PublishedCase{"set_for_life_any_prize", "Set for Life", 0, 50,
                      [](int m, int s, bool p) { return any_of_game("Set for Life", m, s, p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemOdds, ExpectedWinningLinesAreTheLineOddsTimesTheLines) {
    for (std::string_view game : GAME_NAMES) {
        SCOPED_TRACE(std::string(game));
        const GameOdds line = compute_odds(game);
        const GameOdds system = compute_odds(game, 10);
        ASSERT_EQ(system.divisions.size(), line.divisions.size());
        for (std::size_t i = 0; i < line.divisions.size(); ++i) {
            const double expected = line.divisions[i].probability * static_cast<double>(system.lines);
            EXPECT_NEAR(system.divisions[i].expected_lines, expected, expected * 1e-9)
                << "division " << i + 1;
            // Winning at least once is never likelier than the expected count, nor less likely than one line.
            EXPECT_LE(system.divisions[i].probability, system.divisions[i].expected_lines * (1 + 1e-12));
            EXPECT_GE(system.divisions[i].probability, line.divisions[i].probability);
        }
        EXPECT_GT(system.any_prize_probability, line.any_prize_probability);
        EXPECT_LT(system.any_prize_probability, 1.0);
    }
}

TEST(SystemOdds, DivisionOneOfASystemIsOneChanceInTheDrawsPerLine) {
    // Two lines of one entry never both hold all winning numbers, so the chances add up.
    struct Row {
        const char* game;
        int size;
        double one_in;
    };
    const Row rows[] = {{"Saturday Lotto", 7, 8145060.0 / 7},
                        {"Oz Lotto", 20, 62891499.0 / 77520},
                        {"Powerball", 8, 134490400.0 / 8},
                        {"Set for Life", 12, 38320568.0 / 792}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.game);
        const GameOdds odds = compute_odds(row.game, row.size);
        EXPECT_NEAR(odds.divisions[0].one_in, row.one_in, row.one_in * 1e-9);
    }
    EXPECT_EQ(compute_odds("Oz Lotto", 20).lines, 77520u);
}

TEST(SystemOdds, RefusesSizesOutsideTheGame) {
    EXPECT_THROW(compute_odds("Saturday Lotto", 5), ValueError);
    EXPECT_THROW(compute_odds("Powerball", 36), ValueError);
    EXPECT_NO_THROW(compute_odds("Powerball", 35));
    EXPECT_THROW(compute_odds("Keno"), ValueError);
}

TEST(OddsTexts, ReadAsTheWindowsShowThem) {
    EXPECT_EQ(format_odds(8145060), "1 in 8,145,060");
    EXPECT_EQ(format_odds(36689.459), "1 in 36,689");
    EXPECT_EQ(format_odds(297.48), "1 in 297.5");
    EXPECT_EQ(format_odds(41.9567), "1 in 41.96");
    EXPECT_EQ(format_odds(999.7), "1 in 1,000");
    const std::string text = line_odds_text("Saturday Lotto");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Odds of one line (Saturday Lotto):");
    EXPECT_NE(text.find("\nDivision 6 (3 winning numbers): 1 in 52.41\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAny prize: 1 in 41.96"), std::string::npos) << text;
    const std::string system = odds_text(compute_odds("Saturday Lotto", 8));
    EXPECT_EQ(system.substr(0, system.find('\n')), "Odds of a System 8 (Saturday Lotto, 28 lines):");
    EXPECT_EQ(system_odds_line("Saturday Lotto", 7),
              "Odds: any prize 1 in " +
                  format_grouped(compute_odds("Saturday Lotto", 7).any_prize_one_in, 2) +
                  ", Division 1: 1 in 1,163,580");
}

}  // namespace
}  // namespace bv
