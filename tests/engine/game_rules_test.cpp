#include "engine/game_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/errors.h"
#include "common/random.h"

namespace bv {
namespace {

TEST(GameCatalogue, HoldsTheRulesAndWorkbookOfEveryGame) {
    struct Row {
        const char* game;
        int main;
        std::optional<int> supp;
        int range;
        std::optional<int> powerball_range;
        const char* file;
    };
    const Row rows[] = {
        {"Saturday Lotto", 6, 2, 45, std::nullopt, "Saturday.xlsx"},
        {"Weekday Windfall", 6, 2, 45, std::nullopt, "WeekdayWindfall.xlsx"},
        {"Oz Lotto", 7, 3, 47, std::nullopt, "ozlotto.xlsx"},
        {"Powerball", 7, std::nullopt, 35, 20, "Powerball.xlsx"},
        {"Set for Life", 7, 2, 44, std::nullopt, "SetForLife.xlsx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.game);
        const auto& rules = game_rules(row.game);
        EXPECT_EQ(rules.main, row.main);
        EXPECT_EQ(rules.supp, row.supp);
        EXPECT_EQ(rules.range, row.range);
        EXPECT_EQ(rules.powerball_range, row.powerball_range);
        EXPECT_EQ(rules.has_powerball(), row.powerball_range.has_value());
        EXPECT_EQ(game_data_file(row.game), row.file);
        EXPECT_TRUE(is_known_game(row.game));
    }
}

TEST(GameCatalogue, RefusesNamesThatAreNotExactlyAGame) {
    EXPECT_FALSE(is_known_game("saturday lotto"));
    try {
        game_rules("Lucky Lotto");
        FAIL() << "expected ValueError";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Unknown game: Lucky Lotto");
    }
    EXPECT_THROW(game_data_file(""), ValueError);
}

TEST(RunOptions, LineAndSystemCountsOfferNoneThenTwoToTwenty) {
    for (const auto* options : {&line_count_options(), &system_count_options()}) {
        ASSERT_EQ(options->size(), 20u);
        EXPECT_EQ(options->front(), "0");
        EXPECT_EQ((*options)[1], "2");
        EXPECT_EQ(options->back(), "20");
        EXPECT_EQ(std::count(options->begin(), options->end(), "1"), 0);
    }
}

TEST(RunOptions, OzLottoStartsSystemsAtSevenAndEveryOtherGameAtEight) {
    const auto oz = get_system_game_options("Oz Lotto");
    ASSERT_EQ(oz.size(), 13u);
    EXPECT_EQ(oz[0], "0");
    EXPECT_EQ(oz[1], "7");
    EXPECT_EQ(oz.back(), "18");
    for (const char* game : {"Saturday Lotto", "Weekday Windfall", "Powerball", "Set for Life"}) {
        const auto options = get_system_game_options(game);
        ASSERT_EQ(options.size(), 12u) << game;
        EXPECT_EQ(options[1], "8") << game;
        EXPECT_EQ(options.back(), "18") << game;
    }
}

struct FormatCase {
    const char* name;
    Numbers numbers;
    const char* text;
};

class FormatNumbers : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumbers, WritesTwoDigitGroupsJoinedByOneBlank) {
    EXPECT_EQ(format_numbers(GetParam().numbers), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatNumbers,
                         testing::Values(FormatCase{"empty_list", {}, ""},
                                         FormatCase{"single_digit", {7}, "07"},
                                         FormatCase{"pair_from_the_examples", {5, 45}, "05 45"},
                                         FormatCase{"keeps_given_order", {40, 3, 17}, "40 03 17"},
                                         FormatCase{"three_digits_kept_whole", {100, 9}, "100 09"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HotColdCase {
    const char* name;
    Numbers history;
    int top_n;
    Numbers hot;
    Numbers cold;
};

class HotCold : public testing::TestWithParam<HotColdCase> {};

TEST_P(HotCold, RanksByCountWithTiesByFirstOccurrence) {
    const auto [hot, cold] = get_hot_cold(GetParam().history, GetParam().top_n);
    EXPECT_EQ(hot, GetParam().hot);
    EXPECT_EQ(cold, GetParam().cold);
}

Numbers one_to(int range) {
    Numbers numbers;
    for (int n = 1; n <= range; ++n)
        numbers.push_back(n);
    return numbers;
}

Numbers repeated_counts() {
    // 9 x4, 3 x4, 12 x7, 1 x1, first seen in the order 9, 3, 12, 1.
    Numbers numbers{9, 3, 12, 1};
    for (int i = 0; i < 3; ++i)
        numbers.insert(numbers.end(), {12, 9, 3});
    numbers.insert(numbers.end(), {12, 12, 12});
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HotCold,
    testing::Values(
        HotColdCase{"empty_history", {}, 5, {}, {}},
        HotColdCase{"fallback_history_all_counts_equal", one_to(45), 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        HotColdCase{
            "fewer_distinct_than_top_n_share_numbers", repeated_counts(), 5, {12, 9, 3, 1}, {1, 9, 3, 12}},
        HotColdCase{"chart_asks_for_six", one_to(10), 6, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        HotColdCase{"absent_numbers_are_never_cold", {5, 5, 6, 7, 7, 7}, 2, {7, 5}, {6, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

Draws filler_draws(int count, const Numbers& draw) {
    return Draws(static_cast<std::size_t>(count), draw);
}

TEST(OverdueNumbers, OnlyTheNewestTwelveDrawsCount) {
    Draws draws{{1, 2, 3, 4, 5, 6}};  // 13th from the end
    const auto recent = filler_draws(12, {10, 11, 12, 13, 14, 15});
    draws.insert(draws.end(), recent.begin(), recent.end());
    const auto overdue = get_overdue_numbers(draws, 20);
    EXPECT_EQ(overdue, (Numbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20}));
}

TEST(OverdueNumbers, ShortHistoriesUseEveryDraw) {
    const Draws draws{{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(get_overdue_numbers(draws, 8), (Numbers{7, 8}));
    EXPECT_EQ(get_overdue_numbers(draws, 8, 1), (Numbers{1, 2, 3, 4, 7, 8}));
}

TEST(OverdueNumbers, NoDrawsGiveNoOverdueNumbersWhileHotAndColdStillExist) {
    EXPECT_TRUE(get_overdue_numbers({}, 45).empty());
    EXPECT_FALSE(get_hot_cold(one_to(45)).first.empty());
}

TEST(BonusNumbers, PowerballIsOneNumberFromOneToTwentyThatMayRepeatAMain) {
    random_engine().seed(11);
    const auto& rules = game_rules("Powerball");
    const Numbers line{1, 2, 3, 4, 5, 6, 7};
    std::set<int> seen;
    bool repeated_a_main = false;
    for (int i = 0; i < 2000; ++i) {
        const auto [label, numbers] = generate_bonus_numbers(line, rules);
        ASSERT_EQ(label, "Powerball");
        ASSERT_EQ(numbers.size(), 1u);
        ASSERT_GE(numbers[0], 1);
        ASSERT_LE(numbers[0], 20);
        seen.insert(numbers[0]);
        repeated_a_main = repeated_a_main || numbers[0] <= 7;
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_TRUE(repeated_a_main);
}

TEST(BonusNumbers, SupplementariesAreDistinctAscendingAndNeverAMainNumber) {
    random_engine().seed(12);
    for (const char* game : {"Saturday Lotto", "Weekday Windfall", "Oz Lotto", "Set for Life"}) {
        const auto& rules = game_rules(game);
        Numbers line;
        for (int n = 1; n <= rules.main; ++n)
            line.push_back(n * 5);
        for (int i = 0; i < 300; ++i) {
            const auto [label, numbers] = generate_bonus_numbers(line, rules);
            ASSERT_EQ(label, "Supp") << game;
            ASSERT_EQ(numbers.size(), static_cast<std::size_t>(*rules.supp)) << game;
            ASSERT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
            ASSERT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
            for (int n : numbers) {
                ASSERT_TRUE(n >= 1 && n <= rules.range);
                ASSERT_EQ(std::count(line.begin(), line.end(), n), 0) << game << " repeated " << n;
            }
        }
    }
}

TEST(BonusNumbers, NoSupplementariesWhenNoneAreDrawnOrTooFewCandidatesRemain) {
    EXPECT_EQ(generate_bonus_numbers({1, 2}, GameRules{2, std::nullopt, 10, std::nullopt}),
              (std::pair<std::string, Numbers>{}));
    EXPECT_EQ(generate_bonus_numbers({1, 2}, GameRules{2, 0, 10, std::nullopt}),
              (std::pair<std::string, Numbers>{}));
    EXPECT_EQ(generate_bonus_numbers({1, 2, 3}, GameRules{3, 2, 4, std::nullopt}),
              (std::pair<std::string, Numbers>{}));
    EXPECT_EQ(generate_bonus_numbers({1, 2}, GameRules{2, 2, 4, std::nullopt}),
              (std::pair<std::string, Numbers>{"Supp", {3, 4}}));
}

struct SystemCountCase {
    const char* name;
    int size;
    int main;
    long long lines;
};

class SystemLineCount : public testing::TestWithParam<SystemCountCase> {};

TEST_P(SystemLineCount, IsTheBinomialCoefficient) {
    EXPECT_EQ(estimate_system_line_count(GetParam().size, GetParam().main), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemLineCount,
                         testing::Values(SystemCountCase{"saturday_system_8", 8, 6, 28},
                                         SystemCountCase{"saturday_system_10", 10, 6, 210},
                                         SystemCountCase{"powerball_system_8", 8, 7, 8},
                                         SystemCountCase{"oz_lotto_system_7", 7, 7, 1},
                                         SystemCountCase{"saturday_system_18", 18, 6, 18564},
                                         SystemCountCase{"oz_lotto_system_18", 18, 7, 31824},
                                         SystemCountCase{"size_zero", 0, 6, 0},
                                         SystemCountCase{"negative_size", -3, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemLineCount, RefusesAPositiveSizeBelowTheMainCount) {
    try {
        estimate_system_line_count(5, 6);
        FAIL() << "expected ValueError";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "System game size must be at least the main draw size.");
    }
}

}  // namespace
}  // namespace bv
