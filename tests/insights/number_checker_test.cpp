#include "insights/number_checker.h"

#include <climits>

#include <gtest/gtest.h>

#include "common/errors.h"

namespace bv {
namespace {

struct ParseCase {
    const char* name;
    const char* text;
    Numbers expected;
};

class ParseTokens : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTokens, EveryRunOfDigitsIsOneNumber) {
    EXPECT_EQ(parse_number_tokens(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTokens,
    testing::Values(ParseCase{"mixed_separators", "3,12 18;24-31 38", {3, 12, 18, 24, 31, 38}},
                    ParseCase{"minus_sign_ignored", "-7", {7}},
                    ParseCase{"decimal_point_splits", "3.5", {3, 5}}, ParseCase{"leading_zeros", "007", {7}},
                    ParseCase{"empty_text", "", {}}, ParseCase{"letters_only", "no numbers here", {}},
                    ParseCase{"non_ascii_separators", "4\xc2\xa0\xe2\x80\x94 9", {4, 9}},
                    ParseCase{"too_long_for_an_int_saturates", "99999999999999999999999 5", {INT_MAX, 5}},
                    ParseCase{"full_width_digits", "\uff17 \uff11\uff12", {7, 12}},
                    ParseCase{"arabic_indic_digits", "\u0663\u0661,\u0664", {31, 4}},
                    ParseCase{"superscripts_are_no_digits", "2\u00b2", {2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValidationCase {
    const char* name;
    const char* game;
    const char* main_text;
    const char* powerball_text;
    const char* message;  // empty: the entry passes
};

class ValidateEntry : public testing::TestWithParam<ValidationCase> {};

TEST_P(ValidateEntry, FirstFailingTestGivesItsMessage) {
    const auto& c = GetParam();
    if (std::string(c.message).empty()) {
        EXPECT_NO_THROW(validate_number_entry(c.game, c.main_text, c.powerball_text));
        return;
    }
    try {
        validate_number_entry(c.game, c.main_text, c.powerball_text);
        FAIL() << "accepted";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateEntry,
    testing::Values(ValidationCase{"six_distinct_numbers_pass", "Saturday Lotto", "38 3 12 18 24 31", "", ""},
                    ValidationCase{"five_numbers", "Saturday Lotto", "3 12 18 24 31", "",
                                   "Enter exactly 6 main numbers between 1 and 45 for Saturday Lotto."},
                    ValidationCase{"seven_distinct_fail_count_first", "Weekday Windfall", "1 2 3 4 5 6 7", "",
                                   "Enter exactly 6 main numbers between 1 and 45 for Weekday Windfall."},
                    ValidationCase{"repeat_passes_count_then_fails_unique", "Saturday Lotto",
                                   "3 3 18 24 31 38", "", "Use unique main numbers only."},
                    ValidationCase{"repeat_and_out_of_range_reports_repeat", "Saturday Lotto",
                                   "3 3 18 24 31 99", "", "Use unique main numbers only."},
                    ValidationCase{"zero_is_out_of_range", "Saturday Lotto", "0 12 18 24 31 38", "",
                                   "Main numbers must stay between 1 and 45."},
                    ValidationCase{"above_range", "Oz Lotto", "1 2 3 4 5 6 48", "",
                                   "Main numbers must stay between 1 and 47."},
                    ValidationCase{"powerball_count_message", "Powerball", "1 2 3 4 5 6", "",
                                   "Enter exactly 7 main numbers between 1 and 35 for Powerball."},
                    ValidationCase{"empty_powerball_accepted", "Powerball", "1 2 3 4 5 6 7", "", ""},
                    ValidationCase{"two_powerballs", "Powerball", "1 2 3 4 5 6 7", "5 9",
                                   "Enter only one Powerball number."},
                    ValidationCase{"powerball_above_range", "Powerball", "1 2 3 4 5 6 7", "21",
                                   "Powerball must stay between 1 and 20."},
                    ValidationCase{"full_width_powerball_is_a_number", "Powerball", "1 2 3 4 5 6 7", "\uff17",
                                   ""},
                    ValidationCase{"full_width_main_numbers", "Saturday Lotto",
                                   "\uff13 \uff11\uff12 18 24 31 38", "", ""},
                    ValidationCase{"two_distinct_huge_numbers_are_out_of_range", "Saturday Lotto",
                                   "99999999999999999999 99999999999999999998 1 2 3 4", "",
                                   "Main numbers must stay between 1 and 45."},
                    ValidationCase{"the_same_huge_number_twice_is_a_repeat", "Saturday Lotto",
                                   "99999999999999999999 099999999999999999999 1 2 3 4", "",
                                   "Use unique main numbers only."},
                    ValidationCase{"huge_powerball_is_out_of_range", "Powerball", "1 2 3 4 5 6 7",
                                   "99999999999999999999", "Powerball must stay between 1 and 20."},
                    ValidationCase{"powerball_zero", "Powerball", "1 2 3 4 5 6 7", "0",
                                   "Powerball must stay between 1 and 20."},
                    ValidationCase{"main_checked_before_powerball", "Powerball", "1 2 3 4 5 6 36", "5 9",
                                   "Main numbers must stay between 1 and 35."},
                    ValidationCase{"powerball_text_ignored_for_other_games", "Set for Life", "1 2 3 4 5 6 44",
                                   "5 9 99", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateEntry, ReturnsSortedMainNumbersAndThePowerball) {
    NumberEntry entry = validate_number_entry("Powerball", "35,1 9 14;20 27 31", "007");
    EXPECT_EQ(entry.main_numbers, (Numbers{1, 9, 14, 20, 27, 31, 35}));
    EXPECT_EQ(entry.powerball, (Numbers{7}));
    EXPECT_TRUE(validate_number_entry("Saturday Lotto", "1 2 3 4 5 6", "7").powerball.empty());
    // A full-width Powerball was once dropped silently: "Your Powerball: not entered".
    EXPECT_EQ(validate_number_entry("Powerball", "1 9 14 20 27 31 35", "\uff17").powerball, (Numbers{7}));
}

struct ThresholdCase {
    const char* game;
    int threshold;
};

class CloseMatchThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(CloseMatchThreshold, IsMainMinusTwoAtLeastThree) {
    const GameRules& rules = game_rules(GetParam().game);
    EXPECT_EQ(analyze_number_entry({}, {}, {}, {}, rules).close_match_threshold, GetParam().threshold);
}

INSTANTIATE_TEST_SUITE_P(Games, CloseMatchThreshold,
                         testing::Values(ThresholdCase{"Saturday Lotto", 4},
                                         ThresholdCase{"Weekday Windfall", 4}, ThresholdCase{"Oz Lotto", 5},
                                         ThresholdCase{"Powerball", 5}, ThresholdCase{"Set for Life", 5}),
                         [](const auto& info) {
                             std::string name = info.param.game;
                             for (auto& c : name) {
                                 if (c == ' ')
                                     c = '_';
                             }
                             return name;
                         });

TEST(AnalyzeEntry, CountsBestExactAndCloseMatchesOverTheDraws) {
    const GameRules& rules = game_rules("Saturday Lotto");
    Numbers entry = {3, 12, 18, 24, 31, 38};
    Draws draws = {{38, 31, 24, 18, 12, 3},
                   {3, 12, 18, 24, 1, 2},
                   {3, 12, 18, 40, 41, 42},
                   {1, 2, 4, 5, 6, 7},
                   {3, 12, 18, 24, 31, 38}};
    NumberCheckAnalysis analysis = analyze_number_entry(entry, {}, draws, {}, rules, {12, 7, 31}, {44, 38});
    EXPECT_EQ(analysis.best_match_count, 6);
    EXPECT_EQ(analysis.exact_match_count, 2);
    EXPECT_EQ(analysis.close_match_count, 3);
    EXPECT_EQ(analysis.hot_hit_numbers, (Numbers{12, 31}));
    EXPECT_EQ(analysis.cold_hit_numbers, (Numbers{38}));
}

TEST(AnalyzeEntry, WithoutDrawsNothingMatches) {
    NumberCheckAnalysis analysis =
        analyze_number_entry({1, 2, 3, 4, 5, 6}, {}, {}, {}, game_rules("Saturday Lotto"));
    EXPECT_EQ(analysis.best_match_count, 0);
    EXPECT_EQ(analysis.exact_match_count, 0);
    EXPECT_EQ(analysis.close_match_count, 0);
}

TEST(AnalyzeEntry, LatestMainNumbersAreSortedAndDroppedEntriesNotReplaced) {
    const GameRules& rules = game_rules("Saturday Lotto");
    NumberCheckAnalysis analysis =
        analyze_number_entry({3, 12, 18, 24, 31, 38}, {}, {}, {38, 50, 12, 5, 9, 1, 3, 18}, rules);
    EXPECT_EQ(analysis.latest_main_numbers, (Numbers{1, 5, 9, 12, 38}));
    EXPECT_EQ(analysis.latest_main_hits, (Numbers{12, 38}));
    EXPECT_EQ(analysis.latest_main_hit_count, 2);
    EXPECT_FALSE(analysis.latest_bonus_number);
}

struct BonusCase {
    const char* name;
    Numbers latest;
    Numbers powerball;
    std::optional<int> bonus;
    bool hit;
};

class LatestPowerball : public testing::TestWithParam<BonusCase> {};

TEST_P(LatestPowerball, IsTheEntryAfterTheMainNumbers) {
    const auto& c = GetParam();
    auto analysis =
        analyze_number_entry({1, 2, 3, 4, 5, 6, 7}, c.powerball, {}, c.latest, game_rules("Powerball"));
    EXPECT_EQ(analysis.latest_bonus_number, c.bonus);
    EXPECT_EQ(analysis.latest_bonus_hit, c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LatestPowerball,
    testing::Values(BonusCase{"matched", {1, 2, 3, 4, 5, 6, 7, 15}, {15}, 15, true},
                    BonusCase{"different", {1, 2, 3, 4, 5, 6, 7, 15}, {14}, 15, false},
                    BonusCase{"not_entered", {1, 2, 3, 4, 5, 6, 7, 15}, {}, 15, false},
                    BonusCase{"only_main_numbers_cached", {1, 2, 3, 4, 5, 6, 7}, {15}, std::nullopt, false},
                    BonusCase{"taken_without_range_test", {1, 2, 3, 4, 5, 6, 7, 99}, {}, 99, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckSummary, SaturdayWithLatestResultAndHits) {
    const GameRules& rules = game_rules("Saturday Lotto");
    Numbers entry = {3, 12, 18, 24, 31, 38};
    auto analysis = analyze_number_entry(entry, {}, {{3, 12, 18, 24, 1, 2}}, {38, 4, 12, 6, 9, 1, 3, 18},
                                         rules, {12}, {});
    EXPECT_EQ(build_number_check_summary(entry, {}, analysis, rules),
              "Your main numbers: 03 12 18 24 31 38\n"
              "Latest official draw: 01 04 06 09 12 38\n"
              "Latest official main hits: 2/6 (12 38)\n"
              "Best historical main-number match: 4/6\n"
              "Exact line repeats in loaded history: 0\n"
              "Historical draws with 4+ same main numbers: 1\n"
              "Hot numbers in your line: 12\n"
              "Cold numbers in your line: none");
}

TEST(CheckSummary, WithoutLatestResultSaysNotAvailable) {
    const GameRules& rules = game_rules("Saturday Lotto");
    Numbers entry = {3, 12, 18, 24, 31, 38};
    auto analysis = analyze_number_entry(entry, {}, {}, {}, rules);
    std::string summary = build_number_check_summary(entry, {}, analysis, rules);
    EXPECT_EQ(summary.substr(0, summary.find("Best")),
              "Your main numbers: 03 12 18 24 31 38\n"
              "Latest official main hits: latest result not available yet.\n");
}

TEST(CheckSummary, LatestDrawWithoutHitsShowsZeroOnly) {
    const GameRules& rules = game_rules("Saturday Lotto");
    Numbers entry = {3, 12, 18, 24, 31, 38};
    auto analysis = analyze_number_entry(entry, {}, {}, {1, 2, 4, 5, 6, 7}, rules);
    EXPECT_NE(
        build_number_check_summary(entry, {}, analysis, rules).find("\nLatest official main hits: 0/6\n"),
        std::string::npos);
}

TEST(CheckSummary, PowerballLinesFollowTheLatestDraw) {
    const GameRules& rules = game_rules("Powerball");
    Numbers entry = {2, 9, 14, 20, 27, 31, 35};
    auto analysis = analyze_number_entry(entry, {5}, {}, {2, 9, 14, 1, 3, 4, 6, 5}, rules);
    EXPECT_EQ(build_number_check_summary(entry, {5}, analysis, rules),
              "Your main numbers: 02 09 14 20 27 31 35\n"
              "Latest official draw: 01 02 03 04 06 09 14\n"
              "Latest official main hits: 3/7 (02 09 14)\n"
              "Your Powerball: 05\n"
              "Latest Powerball: 05 (matched)\n"
              "Best historical main-number match: 0/7\n"
              "Exact line repeats in loaded history: 0\n"
              "Historical draws with 5+ same main numbers: 0\n"
              "Hot numbers in your line: none\n"
              "Cold numbers in your line: none");
}

TEST(CheckSummary, PowerballNotEnteredAndNoLatestPowerballCached) {
    const GameRules& rules = game_rules("Powerball");
    Numbers entry = {2, 9, 14, 20, 27, 31, 35};
    auto analysis = analyze_number_entry(entry, {}, {}, {2, 9, 14, 1, 3, 4, 6}, rules);
    std::string summary = build_number_check_summary(entry, {}, analysis, rules);
    EXPECT_NE(summary.find("\nYour Powerball: not entered\nBest historical"), std::string::npos);
    EXPECT_EQ(summary.find("Latest Powerball"), std::string::npos);
}

}  // namespace
}  // namespace bv
