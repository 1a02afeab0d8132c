#include "engine/ai_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/app_paths.h"
#include "common/errors.h"
#include "common/random.h"
#include "engine/learning.h"
#include "engine/scoring.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

class EngineTest : public testing::Test {
protected:
    void SetUp() override { random_engine().seed(20260314); }
    void write_learning(const std::string& text) {
        test::write_text_file(workspace_.root() / "learning.json", text);
    }

    test::ScopedWorkspace workspace_;
};

Numbers one_to(int range) {
    Numbers numbers;
    for (int n = 1; n <= range; ++n)
        numbers.push_back(n);
    return numbers;
}

bool is_valid_line(const Numbers& line, std::size_t count, int max_range) {
    return line.size() == count && std::is_sorted(line.begin(), line.end()) &&
           std::adjacent_find(line.begin(), line.end()) == line.end() && line.front() >= 1 &&
           line.back() <= max_range;
}

std::map<int, int> draw_counts(const Numbers& pool, const Learning& learning, int draws) {
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[generate_smart_line(pool, {}, 1, 45, learning).front()];
    return counts;
}

using LearningDocument = EngineTest;

TEST_F(LearningDocument, MissingOrBrokenDocumentsReadAsNoAdjustments) {
    EXPECT_TRUE(load_learning(workspace_.workspace()).weights.empty());
    for (const char* text : {"{not json", "[1, 2]", "{\"weights\": [10]}", "{\"other\": {\"7\": 10}}", ""}) {
        write_learning(text);
        EXPECT_TRUE(load_learning(workspace_.workspace()).weights.empty()) << text;
        EXPECT_EQ(load_learning(workspace_.workspace()).adjustment(7), 0) << text;
    }
}

TEST_F(LearningDocument, KeepsWholeNumberEntriesAndSkipsTheRest) {
    write_learning(R"({"weights": {"7": 10, "8": -20, "9": 2.5, "10": "3", "07": 4}, "notes": "ignored"})");
    const auto learning = load_learning(workspace_.workspace());
    EXPECT_EQ(learning.adjustment(7), 10);
    EXPECT_EQ(learning.adjustment(8), -20);
    EXPECT_EQ(learning.adjustment(9), 0);
    EXPECT_EQ(learning.adjustment(10), 0);
    EXPECT_EQ(learning.adjustment(11), 0);
    EXPECT_DOUBLE_EQ(learning.effective_weight(7), 15.0);
    EXPECT_DOUBLE_EQ(learning.effective_weight(11), 5.0);
    // An adjustment of -4 or less is floored at weight 1: the number stays drawable.
    EXPECT_DOUBLE_EQ(learning.effective_weight(8), 1.0);
}

TEST_F(LearningDocument, RereadsTheDocumentOnEveryLoad) {
    write_learning(R"({"weights": {"7": 10}})");
    EXPECT_EQ(load_learning(workspace_.workspace()).adjustment(7), 10);
    write_learning(R"({"weights": {"7": -3}})");
    EXPECT_EQ(load_learning(workspace_.workspace()).adjustment(7), -3);
}

using WeightedChoice = EngineTest;

TEST_F(WeightedChoice, DrawsInProportionToEffectiveWeights) {
    const int draws = 40000;
    // No document: uniform.
    auto uniform = draw_counts({1, 2, 3, 4}, Learning{}, draws);
    for (int n = 1; n <= 4; ++n)
        EXPECT_NEAR(uniform[n] / double(draws), 0.25, 0.015) << n;
    // Adjustment 10 for 7: weight 15 against 5.
    auto boosted = draw_counts({7, 8}, Learning{{{"7", 10}}}, draws);
    EXPECT_NEAR(boosted[7] / double(draws), 0.75, 0.015);
    // Adjustment -20: weight 1 against 5, never 0.
    auto floored = draw_counts({1, 2}, Learning{{{"1", -20}}}, draws);
    EXPECT_NEAR(floored[1] / double(draws), 1.0 / 6.0, 0.015);
    EXPECT_GT(floored[1], 0);
}

TEST_F(WeightedChoice, ReadsTheLearningDocumentOfTheWorkspace) {
    write_learning(R"({"weights": {"7": 95}})");
    auto counts = std::map<int, int>{};
    for (int i = 0; i < 2000; ++i)
        ++counts[generate_smart_line({7, 8}, {}, 1, 45, load_learning(workspace_.workspace())).front()];
    EXPECT_NEAR(counts[7] / 2000.0, 100.0 / 105.0, 0.03);
}

using SmartLine = EngineTest;

TEST_F(SmartLine, EmptyHistoryStillGivesFullLinesFromTheWholeRange) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const auto line = generate_smart_line({}, {}, 6, 45, Learning{});
        ASSERT_TRUE(is_valid_line(line, 6, 45)) << testing::PrintToString(line);
        seen.insert(line.begin(), line.end());
    }
    EXPECT_EQ(seen.size(), 45u);
}

TEST_F(SmartLine, DrawsOnlyFromPoolAndOverdueWithinRange) {
    const Numbers pool{3, 3, 3, 5, 9, 50, 0, -4, 11};
    const Numbers overdue{20, 21};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const auto line = generate_smart_line(pool, overdue, 6, 45, Learning{});
        ASSERT_TRUE(is_valid_line(line, 6, 45));
        seen.insert(line.begin(), line.end());
    }
    EXPECT_EQ(seen, (std::set<int>{3, 5, 9, 11, 20, 21}));
}

TEST_F(SmartLine, FallsBackToTheWholeRangeWhenTooFewDistinctNumbersRemain) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const auto line = generate_smart_line({1, 2, 2, 3, 4, 5}, {}, 6, 10, Learning{});
        ASSERT_TRUE(is_valid_line(line, 6, 10));
        seen.insert(line.begin(), line.end());
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(SmartLine, AnOverwhelmingWeightStillCompletesTheLine) {
    const Learning learning{{{"7", 4000000000000000000LL}}};
    const auto line = generate_smart_line(one_to(45), {}, 7, 45, learning);
    EXPECT_TRUE(is_valid_line(line, 7, 45));
    EXPECT_TRUE(std::binary_search(line.begin(), line.end(), 7));
}

// One number weighted 1000: it must be the number that dominates the lines, wherever it
// sits in the drawing set; a weight left behind when its number is drawn would hand the
// boost to whichever number takes its place.
struct BoostedNumber {
    const char* name;
    int boosted;
    int count;
    int range;
};

void PrintTo(const BoostedNumber& row, std::ostream* out) {
    *out << row.name;
}

class LearningWeightsMoveWithTheirNumbers : public testing::TestWithParam<BoostedNumber> {};

TEST_P(LearningWeightsMoveWithTheirNumbers, OnlyTheBoostedNumberDominatesTheLines) {
    const auto& row = GetParam();
    const Learning learning{{{std::to_string(row.boosted), 1000}}};
    RandomEngine engine = seeded_engine(29);
    const int lines = 3000;
    std::map<int, int> lines_with;
    for (int i = 0; i < lines; ++i) {
        for (int n : generate_smart_line(one_to(row.range), {}, row.count, row.range, learning, engine))
            ++lines_with[n];
    }
    EXPECT_GT(lines_with[row.boosted], lines * 99 / 100);
    // The others share the remaining places evenly: (count - 1) / (range - 1) of the lines each.
    const double even_share = (row.count - 1.0) / (row.range - 1.0);
    for (const auto& [number, seen] : lines_with) {
        if (number != row.boosted) {
            EXPECT_NEAR(seen / double(lines), even_share, 0.035) << "number " << number;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, LearningWeightsMoveWithTheirNumbers,
                         testing::Values(BoostedNumber{"FirstOfSaturday", 1, 6, 45},
                                         BoostedNumber{"MiddleOfOzLotto", 23, 7, 47},
                                         BoostedNumber{"LastOfPowerball", 35, 7, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmartLine, RefusesALineLongerThanTheRange) {
    EXPECT_THROW(generate_smart_line({}, {}, 8, 7, Learning{}), ValueError);
    EXPECT_TRUE(generate_smart_line({1, 2}, {}, 0, 45, Learning{}).empty());
}

TEST_F(SmartLine, SystemNumbersAreDistinctAscendingAndIgnoreLearning) {
    write_learning(R"({"weights": {"1": 1000000}})");
    int with_one = 0;
    for (int i = 0; i < 400; ++i) {
        const auto numbers = generate_system_numbers(one_to(45), {}, 18, 45);
        ASSERT_TRUE(is_valid_line(numbers, 18, 45));
        with_one += std::binary_search(numbers.begin(), numbers.end(), 1) ? 1 : 0;
    }
    // Uniform: 18 of 45 numbers hold 1 in 40 % of systems, not nearly all.
    EXPECT_NEAR(with_one / 400.0, 0.4, 0.08);
    EXPECT_TRUE(is_valid_line(generate_system_numbers({}, {}, 18, 35), 18, 35));
}

using OptimizePredictions = EngineTest;

TEST_F(OptimizePredictions, MakesAtLeastAHundredCandidatesAndTwentyPerLine) {
    const std::pair<int, int> rows[] = {{0, 0}, {-1, 0}, {2, 100}, {5, 100}, {6, 120}, {20, 400}};
    for (const auto& [lines, candidates] : rows)
        EXPECT_EQ(candidate_count(lines), candidates) << lines;
}

TEST_F(OptimizePredictions, NoLinesDrawsNothing) {
    const auto before = random_engine();
    EXPECT_TRUE(
        optimize_predictions(one_to(45), {}, game_rules("Saturday Lotto"), {}, {}, 0, Learning{}).empty());
    EXPECT_EQ(random_engine(), before);
}

TEST_F(OptimizePredictions, KeepsTheBestOfAHundredCandidatesInStableOrder) {
    const auto& rules = game_rules("Saturday Lotto");
    const Numbers pool = one_to(45);
    const Numbers overdue{40, 41};
    const Numbers hot{1, 2, 3, 4, 5};
    const Numbers cold{41, 42, 43, 44, 45};
    write_learning(R"({"weights": {"7": 10, "8": -20}})");

    // Replay the same draws by hand: 100 candidates, stably ordered by score.
    random_engine().seed(99);
    const Learning learning = load_learning(workspace_.workspace());
    std::vector<Candidate> expected;
    for (int i = 0; i < 100; ++i) {
        auto line = generate_smart_line(pool, overdue, rules.main, rules.range, learning);
        expected.push_back({line, score_line(line, hot, cold, rules.range)});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const auto after_replay = random_engine();

    random_engine().seed(99);
    const auto best = optimize_predictions(pool, overdue, rules, hot, cold, 2, learning);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0], expected[0]);
    EXPECT_EQ(best[1], expected[1]);
    EXPECT_GE(best[0].score, best[1].score);
    EXPECT_EQ(random_engine(), after_replay) << "a different number of candidates was drawn";
}

TEST_F(OptimizePredictions, ReturnsFullLinesForEveryGameBestFirst) {
    for (const char* game : {"Saturday Lotto", "Oz Lotto", "Powerball", "Set for Life"}) {
        const auto& rules = game_rules(game);
        const auto candidates = optimize_predictions({}, {}, rules, {}, {}, 20, Learning{});
        ASSERT_EQ(candidates.size(), 20u) << game;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_TRUE(is_valid_line(candidates[i].line, static_cast<std::size_t>(rules.main), rules.range));
            EXPECT_EQ(candidates[i].score, score_line(candidates[i].line, {}, {}, rules.range));
            if (i > 0) {
                EXPECT_GE(candidates[i - 1].score, candidates[i].score);
            }
        }
    }
}

}  // namespace
}  // namespace bv
