#include "insights/draw_dna.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "engine/scoring.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

const GameRules SATURDAY{6, 2, 45, std::nullopt};

RunResult line(const std::string& title, const std::string& type, Numbers numbers, std::optional<int> score) {
    return RunResult{title, type, std::move(numbers), "", {}, score};
}

RunResult game(int index, Numbers numbers, int score) {
    return line("Game " + std::to_string(index), "Game", std::move(numbers), score);
}

std::string nth_line(const std::string& text, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

int line_count_of(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

struct BreakdownCase {
    const char* name;
    Numbers line;
    Numbers hot;
    Numbers cold;
    int range;
    ScoreBreakdown expected;
};

class ScoreBreakdownTable : public testing::TestWithParam<BreakdownCase> {};

TEST_P(ScoreBreakdownTable, SplitsTheScoreIntoItsFiveDrivers) {
    const auto& c = GetParam();
    ScoreBreakdown got = score_line_breakdown(c.line, c.hot, c.cold, c.range);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(got.total, score_line(c.line, c.hot, c.cold, c.range));
}

// Fields: hot_hits, cold_hits, even, odd, low, mid, high, pairs, hot, cold, balance, spread, spacing, total.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreBreakdownTable,
    testing::Values(
        BreakdownCase{"saturday_worked_example",
                      {3, 12, 18, 24, 31, 38},
                      {12, 7, 31, 40, 2},
                      {18, 44, 9, 27, 5},
                      45,
                      {{12, 31}, {18}, 4, 2, 2, 2, 2, 0, 8, 2, 10, 20, 15, 55}},
        BreakdownCase{"three_consecutive_pairs_and_even_split",
                      {7, 8, 9, 20, 21, 40},
                      {},
                      {},
                      45,
                      {{}, {}, 3, 3, 3, 2, 1, 3, 0, 0, 20, 20, 0, 40}},
        BreakdownCase{
            "hits_listed_ascending_and_points_capped",
            {41, 33, 25, 17, 10, 2},
            {2, 10, 17, 25, 33, 41},
            {41, 33, 25, 17, 10, 2},
            45,
            {{2, 10, 17, 25, 33, 41}, {2, 10, 17, 25, 33, 41}, 2, 4, 2, 2, 2, 0, 20, 10, 10, 20, 15, 75}},
        BreakdownCase{"oz_lotto_band_edges_15_16_31_32",
                      {15, 16, 31, 32},
                      {},
                      {},
                      47,
                      {{}, {}, 2, 2, 1, 2, 1, 2, 0, 0, 20, 20, 0, 40}},
        BreakdownCase{"powerball_band_edges_11_12_23_24",
                      {11, 12, 23, 24},
                      {},
                      {},
                      35,
                      {{}, {}, 2, 2, 1, 2, 1, 2, 0, 0, 20, 20, 0, 40}},
        BreakdownCase{"set_for_life_band_edges_14_15_29_30",
                      {14, 15, 29, 30},
                      {},
                      {},
                      44,
                      {{}, {}, 2, 2, 1, 2, 1, 2, 0, 0, 20, 20, 0, 40}},
        BreakdownCase{"saturday_band_edges_15_16_30_31",
                      {15, 16, 30, 31},
                      {},
                      {},
                      45,
                      {{}, {}, 2, 2, 1, 2, 1, 2, 0, 0, 20, 20, 0, 40}},
        BreakdownCase{"one_pair_and_odd_gap_three",
                      {1, 3, 5, 7, 9, 11, 12},
                      {},
                      {},
                      47,
                      {{}, {}, 1, 6, 7, 0, 0, 1, 0, 0, 0, 7, 8, 15}},
        BreakdownCase{"empty_line", {}, {}, {}, 45, {{}, {}, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 15, 35}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreBreakdownTotal, EqualsScoreLineForRandomLinesOfEveryGame) {
    std::mt19937 generator(20240611);
    for (int range : {45, 47, 35, 44}) {
        for (int trial = 0; trial < 300; ++trial) {
            Numbers pool;
            for (int n = 1; n <= range; ++n)
                pool.push_back(n);
            std::shuffle(pool.begin(), pool.end(), generator);
            int size = 6 + trial % 13;
            Numbers numbers(pool.begin(), pool.begin() + size);
            Numbers hot(pool.begin() + 3, pool.begin() + 8);
            Numbers cold(pool.end() - 5, pool.end());
            EXPECT_EQ(score_line_breakdown(numbers, hot, cold, range).total,
                      score_line(numbers, hot, cold, range));
        }
    }
}

struct LatestCase {
    const char* name;
    Numbers latest;
    GameRules rules;
    Numbers expected;
};

class LatestMainNumbers : public testing::TestWithParam<LatestCase> {};

TEST_P(LatestMainNumbers, TakeTheFirstMainEntriesInRange) {
    const auto& c = GetParam();
    EXPECT_EQ(latest_main_numbers(c.latest, c.rules), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatestMainNumbers,
                         testing::Values(LatestCase{"main_then_supplementary",
                                                    {30, 4, 17, 22, 9, 41, 5, 13},
                                                    SATURDAY,
                                                    {30, 4, 17, 22, 9, 41}},
                                         LatestCase{"out_of_range_dropped_and_not_replaced",
                                                    {30, 46, 17, 0, 9, 41, 5, 13},
                                                    SATURDAY,
                                                    {30, 17, 9, 41}},
                                         LatestCase{"shorter_list_taken_whole", {8, 2}, SATURDAY, {8, 2}},
                                         LatestCase{"absent_list", {}, SATURDAY, {}},
                                         LatestCase{"powerball_not_taken",
                                                    {1, 2, 3, 4, 5, 6, 36, 7},
                                                    GameRules{7, std::nullopt, 35, 20},
                                                    {1, 2, 3, 4, 5, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineDna, ProfileCarriesHitsSpanSumAndGivenScore) {
    LineDnaProfile profile =
        build_line_dna("Game 1", "Game", {38, 3, 12, 18, 24, 31}, SATURDAY, {12, 7, 31, 40, 2},
                       {18, 44, 9, 27, 5}, {38, 3, 20}, {31, 3, 50, 7, 8, 9, 10}, 61);
    EXPECT_EQ(profile.numbers, (Numbers{38, 3, 12, 18, 24, 31}));
    EXPECT_EQ(profile.score, 61);
    EXPECT_EQ(profile.overdue_hits, (Numbers{3, 38}));
    EXPECT_EQ(profile.latest_main_numbers, (Numbers{31, 3, 7, 8, 9}));
    EXPECT_EQ(profile.latest_hits, (Numbers{3, 31}));
    EXPECT_EQ(profile.span, 35);
    EXPECT_EQ(profile.sum_total, 126);
}

TEST(LineDna, ScoresTheLineWhenNoScoreIsGiven) {
    LineDnaProfile profile = build_line_dna("Game 1", "Game", {3, 12, 18, 24, 31, 38}, SATURDAY,
                                            {12, 7, 31, 40, 2}, {18, 44, 9, 27, 5}, {});
    EXPECT_EQ(profile.score, 55);
    EXPECT_EQ(build_line_dna("x", "Game", {}, SATURDAY, {}, {}, {}).span, 0);
}

TEST(LineDna, SpotlightBodyShowsDriversListsAndStyle) {
    LineDnaProfile profile = build_line_dna("Game 1 BEST", "Game", {3, 12, 18, 24, 31, 38}, SATURDAY,
                                            {12, 7, 31, 40, 2}, {18, 44, 9, 27, 5}, {}, {}, 57);
    EXPECT_EQ(summarize_line_dna(profile),
              "Numbers: 03 12 18 24 31 38\n"
              "Profile: 4 even / 2 odd, range split 2/2/2, span 35, sum 126\n"
              "Score drivers: hot +8, cold +2, balance +10, spread +20, spacing +15 = 57/100\n"
              "Hot support: 12 31\n"
              "Cold support: 18\n"
              "Overdue support: none\n"
              "Latest draw repeats: none\n"
              "Momentum lean with strong hot-number support.");
    EXPECT_EQ(nth_line(summarize_line_dna(build_line_dna("x", "Game", {}, SATURDAY, {}, {}, {})), 0),
              "Numbers: ");
}

struct StyleCase {
    const char* name;
    Numbers line;
    Numbers hot;
    Numbers overdue;
    Numbers latest;
    const char* sentence;
};

class LineStyle : public testing::TestWithParam<StyleCase> {};

TEST_P(LineStyle, FirstRuleThatHoldsGivesTheSentence) {
    const auto& c = GetParam();
    auto profile = build_line_dna("Game 1", "Game", c.line, SATURDAY, c.hot, {}, c.overdue, c.latest);
    EXPECT_EQ(describe_line_style(profile), c.sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LineStyle,
    testing::Values(StyleCase{"overdue_without_latest_beats_hot_support",
                              {3, 12, 18, 24, 31, 38},
                              {12, 31},
                              {3},
                              {},
                              "Contrarian lean with overdue coverage and low latest-draw repetition."},
                    StyleCase{"overdue_with_a_latest_repeat_falls_to_hot",
                              {3, 12, 18, 24, 31, 38},
                              {12, 31},
                              {3},
                              {18},
                              "Momentum lean with strong hot-number support."},
                    StyleCase{"balanced_bands_and_parity",
                              {3, 12, 18, 24, 31, 37},
                              {12},
                              {},
                              {},
                              "Balanced spread across odd/even and low/mid/high bands."},
                    StyleCase{"balanced_parity_missing_high_band",
                              {1, 2, 3, 16, 18, 21},
                              {},
                              {},
                              {},
                              "Mixed profile with moderate historical balance."},
                    StyleCase{"all_bands_but_parity_gap_two",
                              {2, 4, 18, 24, 31, 37},
                              {},
                              {},
                              {},
                              "Mixed profile with moderate historical balance."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunDna, CountsCoverageAndScoresOfTheRun) {
    std::vector<RunResult> results = {
        game(1, {1, 2, 3, 4, 5, 6}, 70), game(2, {4, 5, 6, 7, 8, 9}, 72),
        line("System 8 Game 1", "System Game", {1, 10, 11, 12, 13, 14, 15, 16}, 40),
        line("My Entry", "Custom Check", {40, 41, 42, 43, 44, 45}, 90)};
    RunDnaReport report =
        build_run_dna(results, SATURDAY, {1, 10, 44}, {9}, {16, 45}, {45, 9, 1, 2, 3, 4, 5});
    EXPECT_EQ(report.line_count, 4);
    EXPECT_EQ(report.smart_line_count, 2);
    EXPECT_EQ(report.system_line_count, 1);
    EXPECT_EQ(report.coverage_count, 22);
    EXPECT_EQ(report.coverage_percent, 49);
    EXPECT_EQ(report.hot_coverage, (Numbers{1, 10, 44}));
    EXPECT_EQ(report.cold_coverage, (Numbers{9}));
    EXPECT_EQ(report.overdue_coverage, (Numbers{16, 45}));
    EXPECT_EQ(report.latest_main_numbers, (Numbers{45, 9, 1, 2, 3, 4}));
    EXPECT_EQ(report.latest_coverage, (Numbers{1, 2, 3, 4, 9, 45}));
    EXPECT_EQ(report.average_score, 71.0);
    EXPECT_EQ(report.average_system_score, 40.0);
    ASSERT_TRUE(report.best_profile);
    EXPECT_EQ(report.best_profile->title, "My Entry");
    // pairs: (1,2)=3, (1,3)=1, others 0 -> 4 / 6
    EXPECT_EQ(report.max_overlap, 3);
    EXPECT_DOUBLE_EQ(report.average_overlap, 0.7);
}

TEST(RunDna, MissingTitleFallsBackToTheType) {
    RunDnaReport report =
        build_run_dna({line("", "Custom Check", {1, 2, 3, 4, 5, 6}, 10)}, SATURDAY, {}, {}, {});
    EXPECT_EQ(report.profiles[0].title, "Custom Check");
}

struct OverlapCase {
    const char* name;
    std::vector<Numbers> lines;
    const char* first_line;
    const char* second_line;
};

class RunOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(RunOverlap, DiversityBodyShowsAverageAndHighestOverlap) {
    const auto& c = GetParam();
    std::vector<RunResult> results;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        results.push_back(game(static_cast<int>(i) + 1, c.lines[i], 50));
    std::string body = summarize_diversity_dna(build_run_dna(results, SATURDAY, {}, {}, {}));
    EXPECT_EQ(nth_line(body, 0), c.first_line);
    EXPECT_EQ(nth_line(body, 1), c.second_line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunOverlap,
    testing::Values(OverlapCase{"one_line_shows_whole_zero",
                                {{1, 2, 3, 4, 5, 6}},
                                "Average overlap between lines: 0 numbers",
                                "Highest overlap pair: 0 shared numbers"},
                    OverlapCase{"two_disjoint_lines_show_zero_point_zero",
                                {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}},
                                "Average overlap between lines: 0.0 numbers",
                                "Highest overlap pair: 0 shared numbers"},
                    OverlapCase{"overlaps_one_two_two_average_one_point_seven",
                                {{1, 2, 3, 10, 20, 30}, {1, 2, 4, 11, 21, 31}, {1, 3, 5, 12, 22, 32}},
                                "Average overlap between lines: 1.7 numbers",
                                "Highest overlap pair: 2 shared numbers"},
                    OverlapCase{"one_shared_number_keeps_plural_words",
                                {{1, 2, 3, 4, 5, 6}, {6, 7, 8, 9, 10, 11}},
                                "Average overlap between lines: 1.0 numbers",
                                "Highest overlap pair: 1 shared numbers"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
    const char* name;
    double value;
    const char* text;
};

class OneDecimal : public testing::TestWithParam<RoundingCase> {};

TEST_P(OneDecimal, RoundsTheExactDoubleWithTiesToEven) {
    const auto& c = GetParam();
    EXPECT_EQ(format_one_decimal(c.value), c.text);
    EXPECT_EQ(format_one_decimal(round_one_decimal(c.value)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneDecimal,
                         testing::Values(RoundingCase{"whole_number_keeps_point_zero", 2.0, "2.0"},
                                         RoundingCase{"exact_tie_down_to_even", 72.25, "72.2"},
                                         RoundingCase{"exact_tie_up_to_even", 72.75, "72.8"},
                                         // 0.35 is stored as 0.34999..., so it rounds down
                                         RoundingCase{"inexact_half_uses_binary_value", 0.35, "0.3"},
                                         RoundingCase{"two_thirds", 5.0 / 3.0, "1.7"},
                                         RoundingCase{"zero", 0.0, "0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A C locale with a decimal comma, as the desktop app adopts from the user's
// environment; generated into `dir` when the system has none installed.
bool use_decimal_comma_locale(const std::filesystem::path& dir) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return true;
    // localedef fails on warnings too, so only setlocale says whether it worked.
    test::run_process("localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "'");
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(RunDna, AveragesKeepTheirDecimalUnderADecimalCommaLocale) {
    test::TempDir dir;
    test::ScopedEnv locpath("LOCPATH", std::nullopt);
    if (!use_decimal_comma_locale(dir.path()))
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(round_one_decimal(72.46), 72.5);
    std::vector<RunResult> results = {game(1, {1, 2, 3, 10, 20, 30}, 72), game(2, {1, 2, 4, 11, 21, 31}, 73),
                                      game(3, {1, 3, 5, 12, 22, 32}, 73)};
    RunDnaReport report = build_run_dna(results, SATURDAY, {}, {}, {});
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(report.average_score, 72.7);
    EXPECT_EQ(report.average_overlap, 1.7);
}

TEST(RunDna, AverageScoreRoundsItsTieToEven) {
    std::vector<RunResult> results = {game(1, {1}, 72), game(2, {2}, 72), game(3, {3}, 72), game(4, {4}, 73)};
    RunDnaReport report = build_run_dna(results, SATURDAY, {}, {}, {});
    EXPECT_EQ(nth_line(summarize_run_dna(report), 3), "Average smart-line score: 72.2/100");
}

struct PercentCase {
    const char* name;
    int distinct_numbers;
    int range;
    int percent;
};

class CoveragePercent : public testing::TestWithParam<PercentCase> {};

TEST_P(CoveragePercent, RoundsToTheNearestWholeWithTiesToEven) {
    const auto& c = GetParam();
    Numbers numbers;
    for (int n = 1; n <= c.distinct_numbers; ++n)
        numbers.push_back(n);
    GameRules rules{6, 2, c.range, std::nullopt};
    EXPECT_EQ(build_run_dna({game(1, numbers, 1)}, rules, {}, {}, {}).coverage_percent, c.percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoveragePercent,
                         testing::Values(PercentCase{"two_and_a_half_goes_down", 1, 40, 2},
                                         PercentCase{"seven_and_a_half_goes_up", 3, 40, 8},
                                         PercentCase{"fifteen_of_45", 15, 45, 33},
                                         PercentCase{"zero_range_is_zero", 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunDna, CoveragePoolShowsTheFourteenLowestThenEllipsis) {
    std::vector<RunResult> results = {game(1, {15, 14, 13, 12, 11, 10, 9, 8}, 50),
                                      game(2, {7, 6, 5, 4, 3, 2, 1}, 50)};
    std::string body = summarize_diversity_dna(build_run_dna(results, SATURDAY, {}, {}, {}));
    EXPECT_EQ(nth_line(body, 3), "Coverage pool: 01 02 03 04 05 06 07 08 09 10 11 12 13 14 ...");
    body = summarize_diversity_dna(build_run_dna({game(1, {14, 1}, 50)}, SATURDAY, {}, {}, {}));
    EXPECT_EQ(nth_line(body, 3), "Coverage pool: 01 14");
}

TEST(RunDna, SpotlightIsTheEarliestLineWithTheBestScore) {
    std::vector<RunResult> results = {game(1, {1, 2, 3, 4, 5, 6}, 60), game(2, {7, 8, 9, 10, 11, 12}, 70),
                                      game(3, {13, 14, 15, 16, 17, 18}, 70)};
    auto report = build_run_dna(results, SATURDAY, {}, {}, {});
    ASSERT_TRUE(report.best_profile);
    EXPECT_EQ(report.best_profile->title, "Game 2");
    EXPECT_EQ(nth_line(summarize_diversity_dna(report), 2), "Spotlight line: Game 2 at 70/100");
}

TEST(RunDna, SystemLineThatOutscoresEverySmartLineIsTheSpotlight) {
    std::vector<RunResult> results = {
        game(1, {1, 2, 3, 4, 5, 6}, 60),
        line("System 8 Game 1", "System Game", {1, 9, 17, 25, 30, 33, 38, 44}, 75)};
    auto cards = build_run_dna_cards(build_run_dna(results, SATURDAY, {}, {}, {}));
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].first, "Run Signature");
    EXPECT_EQ(cards[1].first, "System 8 Game 1 Spotlight");
    EXPECT_EQ(cards[2].first, "Coverage & Diversity");
}

TEST(RunDna, SystemOnlyRunHasNoSmartAverageAndShowsTheSystemAverage) {
    std::vector<RunResult> results = {
        line("System 8 Game 1", "System Game", {1, 2, 3, 4, 5, 6, 7, 8}, 35),
        line("System 8 Game 2", "System Game", {9, 10, 11, 12, 13, 14, 15, 16}, 40)};
    RunDnaReport report = build_run_dna(results, SATURDAY, {}, {}, {});
    std::string body = summarize_run_dna(report);
    EXPECT_EQ(line_count_of(body), 9);
    EXPECT_EQ(nth_line(body, 1), "Run structure: 0 smart lines, 2 system lines, 2 total");
    EXPECT_EQ(nth_line(body, 3), "Average smart-line score: not available for system-only runs");
    EXPECT_EQ(nth_line(body, 8), "Average system-line score: 37.5/100");
}

TEST(RunDna, RunSignatureBodyWithoutLatestResult) {
    std::vector<RunResult> results = {game(1, {3, 12, 18, 24, 31, 38}, 55),
                                      game(2, {3, 12, 19, 25, 32, 39}, 60)};
    RunDnaReport report = build_run_dna(results, SATURDAY, {12, 7, 31, 40, 2}, {18, 44, 9, 27, 5}, {38});
    EXPECT_EQ(summarize_run_dna(report),
              "Run signature: Balanced mixed build with moderate diversification.\n"
              "Run structure: 2 smart lines, 0 system lines, 2 total\n"
              "Coverage: 10 unique numbers across the run (22% of the main pool)\n"
              "Average smart-line score: 57.5/100\n"
              "Hot coverage: 12 31\n"
              "Cold coverage: 18\n"
              "Overdue coverage: 38\n"
              "Latest draw repeats carried into the run: none");
}

TEST(RunDna, EmptyRunHasNoSpotlightAndTwoDiversityLines) {
    RunDnaReport report = build_run_dna({}, SATURDAY, {1}, {2}, {3}, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(report.best_profile);
    EXPECT_EQ(report.line_count, 0);
    EXPECT_EQ(report.coverage_percent, 0);
    EXPECT_EQ(report.max_overlap, 0);
    EXPECT_FALSE(report.average_score);
    EXPECT_FALSE(report.average_system_score);
    EXPECT_EQ(describe_run_signature(report), "Balanced mixed build with moderate diversification.");
    EXPECT_EQ(summarize_diversity_dna(report),
              "Average overlap between lines: 0 numbers\nHighest overlap pair: 0 shared numbers");
    auto cards = build_run_dna_cards(report);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].first, "Coverage & Diversity");
}

struct SignatureCase {
    const char* name;
    double average_overlap;
    std::optional<double> average_score;
    int overdue_coverage;
    int latest_coverage;
    int hot_coverage;
    int cold_coverage;
    const char* sentence;
};

class RunSignature : public testing::TestWithParam<SignatureCase> {};

RunDnaReport report_with(const SignatureCase& c) {
    RunDnaReport report;
    report.line_count = 2;
    report.average_overlap = c.average_overlap;
    report.average_score = c.average_score;
    report.overdue_coverage.assign(static_cast<std::size_t>(c.overdue_coverage), 1);
    report.latest_coverage.assign(static_cast<std::size_t>(c.latest_coverage), 1);
    report.hot_coverage.assign(static_cast<std::size_t>(c.hot_coverage), 1);
    report.cold_coverage.assign(static_cast<std::size_t>(c.cold_coverage), 1);
    return report;
}

TEST_P(RunSignature, FirstRuleThatHoldsGivesTheSentence) {
    EXPECT_EQ(describe_run_signature(report_with(GetParam())), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RunSignature,
    testing::Values(SignatureCase{"wide_coverage_at_overlap_limit", 1.5, 80.0, 3, 0, 9, 0,
                                  "Wide-coverage build with a contrarian overdue tilt."},
                    SignatureCase{"overlap_above_limit_falls_to_high_fit", 1.6, 65.0, 3, 1, 9, 0,
                                  "High-fit balanced build with low latest-draw repetition."},
                    SignatureCase{"two_latest_repeats_fall_to_momentum", 2.0, 80.0, 0, 2, 3, 1,
                                  "Momentum build leaning toward hot historical numbers."},
                    SignatureCase{"system_only_cannot_be_high_fit", 2.0, std::nullopt, 0, 0, 2, 1,
                                  "Balanced mixed build with moderate diversification."},
                    SignatureCase{"score_just_below_sixty_five", 2.0, 64.9, 0, 0, 0, 0,
                                  "Balanced mixed build with moderate diversification."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunDna, NoLatestResultMakesEveryOverdueLineContrarian) {
    std::vector<RunResult> results = {game(1, {3, 12, 18, 24, 31, 38}, 55)};
    RunDnaReport report = build_run_dna(results, SATURDAY, {12, 31}, {}, {38}, {});
    EXPECT_TRUE(report.latest_main_numbers.empty());
    EXPECT_EQ(describe_line_style(*report.best_profile),
              "Contrarian lean with overdue coverage and low latest-draw repetition.");
    EXPECT_EQ(nth_line(summarize_run_dna(report), 7), "Latest draw repeats carried into the run: none");
}

}  // namespace
}  // namespace bv
