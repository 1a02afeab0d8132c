#include "engine/scoring.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

struct ScoreCase {
    const char* name;
    Numbers line;
    Numbers hot;
    Numbers cold;
    int range;
    int score;
};

class ScoreLine : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreLine, AddsTheFiveBalanceRules) {
    const auto& c = GetParam();
    EXPECT_EQ(score_line(c.line, c.hot, c.cold, c.range), c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreLine,
    testing::Values(
        // gap 0 -> 20, three bands -> 20, two consecutive pairs -> 0
        ScoreCase{"saturday_even_split_two_pairs", {1, 2, 3, 16, 31, 44}, {}, {}, 45, 40},
        // gap 2 -> 10
        ScoreCase{"saturday_gap_two", {1, 2, 3, 16, 31, 45}, {}, {}, 45, 30},
        // hot 8, cold 2, gap 1 -> 20, three bands -> 20, no pairs -> 15
        ScoreCase{"powerball_hot_and_cold", {2, 9, 14, 20, 27, 31, 35}, {9, 14}, {35}, 35, 65},
        // seven numbers, gap 3 -> 0; one band -> 7; one pair -> 8
        ScoreCase{"seven_odd_low_numbers", {1, 3, 5, 7, 9, 11, 12}, {}, {}, 47, 7 + 8},
        // six hot hits are capped at 20, six cold hits at 10
        ScoreCase{"hot_and_cold_points_capped",
                  {2, 10, 18, 25, 33, 41},
                  {2, 10, 18, 25, 33, 41},
                  {2, 10, 18, 25, 33, 41},
                  45,
                  20 + 10 + 20 + 20 + 15},
        // an eighteen-number system line: three bands give 20, not 21
        ScoreCase{"system_eighteen",
                  {1, 3, 5, 7, 9, 11, 13, 17, 19, 21, 23, 25, 27, 33, 35, 37, 39, 41},
                  {},
                  {},
                  45,
                  0 + 20 + 15},
        // 11 is the last low and 24 the first high number of 1..35; 12 and 23 are both mid
        ScoreCase{"powerball_band_edges_low_and_high", {11, 24}, {}, {}, 35, 20 + 14 + 15},
        ScoreCase{"powerball_band_edges_both_mid", {12, 23}, {}, {}, 35, 20 + 7 + 15},
        ScoreCase{"empty_line", {}, {1}, {2}, 45, 20 + 0 + 15},
        ScoreCase{"unsorted_line_pairs_found_after_sorting", {31, 2, 16, 1, 44, 3}, {}, {}, 45, 40}),
    [](const auto& info) { return std::string(info.param.name); });

struct BandCase {
    const char* name;
    int range;
    int low_end;
    int mid_end;
};

class BandLimits : public testing::TestWithParam<BandCase> {};

TEST_P(BandLimits, SplitTheRangeInRealValuedThirds) {
    const auto& c = GetParam();
    EXPECT_EQ(number_band(1, c.range), 0);
    EXPECT_EQ(number_band(c.low_end, c.range), 0);
    EXPECT_EQ(number_band(c.low_end + 1, c.range), 1);
    EXPECT_EQ(number_band(c.mid_end, c.range), 1);
    EXPECT_EQ(number_band(c.mid_end + 1, c.range), 2);
    EXPECT_EQ(number_band(c.range, c.range), 2);
}

INSTANTIATE_TEST_SUITE_P(Ranges, BandLimits,
                         testing::Values(BandCase{"saturday_and_weekday_45", 45, 15, 30},
                                         BandCase{"oz_lotto_47", 47, 15, 31},
                                         BandCase{"powerball_35", 35, 11, 23},
                                         BandCase{"set_for_life_44", 44, 14, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
