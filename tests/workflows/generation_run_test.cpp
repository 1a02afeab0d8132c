#include "workflows/generation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/json_document.h"
#include "common/random.h"
#include "engine/scoring.h"
#include "support/temp_dir.h"
#include "workflows/run_report_json.h"

namespace bv {
namespace {

// No workbook and no seed in the workspace: every run uses the fallback history
// 1..range, so hot and cold are 1..5 and nothing is overdue.
class GenerationRunTest : public testing::Test {
protected:
    void SetUp() override { random_engine().seed(4530); }

    std::filesystem::path log_path() const { return workspace_.root() / "auto_history.json"; }
    Json read_log() const { return read_json_document(log_path()).value_or(Json()); }

    test::ScopedWorkspace workspace_;
};

GenerationChoices choices_for(const std::string& game, int lines, int size, int systems) {
    GenerationChoices choices;
    choices.game = game;
    choices.line_count = lines;
    choices.system_size = size;
    choices.system_count = systems;
    return choices;
}

std::vector<std::string> titles_of(const ReportSection& section) {
    std::vector<std::string> titles;
    for (const auto& card : section.cards)
        titles.push_back(card.result.title);
    return titles;
}

bool ends_with_best(const std::string& title) {
    return title.size() >= 5 && title.compare(title.size() - 5, 5, " BEST") == 0;
}

TEST_F(GenerationRunTest, DefaultSaturdayRunGivesTwoLinesTwoSystemsAndOneLogEntry) {
    const GenerationRun run = perform_generation_run(workspace_.workspace(), GenerationChoices{});
    ASSERT_FALSE(run.failure) << *run.failure;
    ASSERT_FALSE(run.report.stopped);
    ASSERT_TRUE(run.inputs);
    EXPECT_EQ(run.report.status, "No data file found for Saturday Lotto. Using fallback numbers.");

    const auto& sections = run.report.sections;
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "Predictions");
    EXPECT_EQ(sections[0].icon, "numbers.png");
    EXPECT_EQ(sections[1].title, "System Games");
    EXPECT_EQ(sections[1].icon, "star.png");
    EXPECT_EQ(titles_of(sections[1]), (std::vector<std::string>{"System 8 Game 1", "System 8 Game 2"}));
    EXPECT_EQ(sections[2].title, "AI Draw DNA");
    EXPECT_EQ(sections[2].icon, "chart.png");
    ASSERT_EQ(sections[2].cards.size(), 3u);
    EXPECT_EQ(sections[2].cards[0].kind, ReportCard::Kind::Insight);
    EXPECT_EQ(run.report.dna_cards.size(), 3u);
    EXPECT_TRUE(run.report.analytics_context);

    const RunInputs& in = *run.inputs;
    EXPECT_EQ(in.hot, (Numbers{1, 2, 3, 4, 5}));
    EXPECT_EQ(in.cold, (Numbers{1, 2, 3, 4, 5}));
    EXPECT_TRUE(in.overdue.empty());
    EXPECT_EQ(in.history_numbers.size(), 45u);
    EXPECT_EQ(in.rules.range, 45);

    const auto results = run.report.results();
    ASSERT_EQ(results.size(), 4u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& result = results[i];
        const bool is_line = i < 2;
        EXPECT_EQ(result.type, is_line ? "Game" : "System Game");
        EXPECT_EQ(result.numbers.size(), is_line ? 6u : 8u);
        EXPECT_TRUE(std::is_sorted(result.numbers.begin(), result.numbers.end()));
        EXPECT_EQ(result.score, score_line(result.numbers, in.hot, in.cold, 45));
        EXPECT_EQ(result.bonus_label, is_line ? "Supp" : "");
        EXPECT_EQ(result.bonus_numbers.size(), is_line ? 2u : 0u);
    }
    EXPECT_EQ(results[0].title.rfind("Game 1", 0), 0u);
    EXPECT_TRUE(ends_with_best(results[0].title)) << "the best line comes first";

    const Json log = read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["game"], "Saturday Lotto");
    ASSERT_EQ(log[0]["lines"].size(), 4u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(log[0]["lines"][i], Json(results[i].numbers));
}

struct StopCase {
    const char* name;
    int lines;
    int size;
    int systems;
    bool systems_only;
    const char* message;
};

class GenerationRunStops : public GenerationRunTest, public testing::WithParamInterface<StopCase> {};

TEST_P(GenerationRunStops, ShowsTheMessageAndLogsNothing) {
    auto choices = choices_for("Saturday Lotto", GetParam().lines, GetParam().size, GetParam().systems);
    choices.systems_only = GetParam().systems_only;
    const GenerationRun run = perform_generation_run(workspace_.workspace(), choices);
    EXPECT_TRUE(run.report.stopped);
    EXPECT_EQ(run.report.status, GetParam().message);
    EXPECT_TRUE(run.report.sections.empty());
    EXPECT_FALSE(run.inputs);
    EXPECT_FALSE(run.failure);
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, GenerationRunStops,
    testing::Values(StopCase{"systems_only_without_systems", 2, 8, 0, true, NOTHING_TO_GENERATE_MESSAGE},
                    StopCase{"no_lines_no_size_no_systems", 0, 0, 0, false, NOTHING_TO_GENERATE_MESSAGE},
                    StopCase{"no_lines_size_without_systems", 0, 8, 0, false, NOTHING_TO_GENERATE_MESSAGE},
                    StopCase{"systems_without_size", 2, 0, 2, false, SYSTEM_SIZE_REQUIRED_MESSAGE},
                    StopCase{"size_checked_before_empty_run", 0, 0, 2, true, SYSTEM_SIZE_REQUIRED_MESSAGE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerationRunTest, EveryLineThatTiesTheBestScoreIsMarkedBest) {
    bool saw_two_best = false;
    for (unsigned seed = 1; seed <= 30 && !saw_two_best; ++seed) {
        random_engine().seed(seed);
        const auto run =
            compute_generation_run(workspace_.workspace(), choices_for("Weekday Windfall", 2, 0, 0));
        ASSERT_EQ(run.report.sections.size(), 1u);
        const auto results = run.report.results();
        ASSERT_EQ(results.size(), 2u);
        const int best = std::max(*results[0].score, *results[1].score);
        for (const auto& result : results)
            EXPECT_EQ(ends_with_best(result.title), result.score == best);
        saw_two_best = results[0].score == results[1].score;
        if (saw_two_best) {
            EXPECT_EQ(titles_of(run.report.sections[0]),
                      (std::vector<std::string>{"Game 1 BEST", "Game 2 BEST"}));
        }
    }
    EXPECT_TRUE(saw_two_best);
}

struct BonusCase {
    const char* name;
    const char* game;
    int system_size;
    const char* label;
    std::size_t count;
    int highest;
};

class GenerationRunBonus : public GenerationRunTest, public testing::WithParamInterface<BonusCase> {};

// A Powerball system entry is played with a Powerball, so a generated one carries it;
// the other games' systems carry no supplementaries, which are drawn, not chosen.
TEST_P(GenerationRunBonus, LinesCarryTheGamesBonusAndOnlyPowerballSystemsTheirs) {
    const auto& c = GetParam();
    const auto run =
        perform_generation_run(workspace_.workspace(), choices_for(c.game, 20, c.system_size, 2));
    ASSERT_FALSE(run.failure) << *run.failure;
    const bool powerball = std::string(c.label) == "Powerball";
    for (const auto& result : run.report.results()) {
        if (result.type == "System Game") {
            EXPECT_EQ(result.bonus_label, powerball ? "Powerball" : "");
            ASSERT_EQ(result.bonus_numbers.size(), powerball ? 1u : 0u);
            for (int n : result.bonus_numbers)
                EXPECT_TRUE(n >= 1 && n <= c.highest) << n;
            EXPECT_EQ(result.numbers.size(), static_cast<std::size_t>(c.system_size));
            continue;
        }
        EXPECT_EQ(result.bonus_label, c.label);
        ASSERT_EQ(result.bonus_numbers.size(), c.count);
        for (int n : result.bonus_numbers)
            EXPECT_TRUE(n >= 1 && n <= c.highest) << n;
    }
    EXPECT_EQ(run.report.results().size(), 22u);
}

INSTANTIATE_TEST_SUITE_P(Games, GenerationRunBonus,
                         testing::Values(BonusCase{"powerball", "Powerball", 18, "Powerball", 1, 20},
                                         BonusCase{"oz_lotto", "Oz Lotto", 7, "Supp", 3, 47},
                                         BonusCase{"set_for_life", "Set for Life", 12, "Supp", 2, 44}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerationRunTest, SystemsOnlyModeIgnoresTheLineCount) {
    auto choices = choices_for("Oz Lotto", 20, 7, 1);
    choices.systems_only = true;
    const auto run = perform_generation_run(workspace_.workspace(), choices);
    ASSERT_EQ(run.report.sections.size(), 2u);
    EXPECT_EQ(run.report.sections[0].title, "System Game");
    EXPECT_EQ(titles_of(run.report.sections[0]), (std::vector<std::string>{"System 7 Game 1"}));
    EXPECT_EQ(read_log()[0]["lines"].size(), 1u);
}

TEST_F(GenerationRunTest, CachedOfficialNumbersJoinTheSessionHistory) {
    auto choices = choices_for("Saturday Lotto", 2, 0, 0);
    choices.cached_latest_numbers = {40, 41, 42, 43, 44, 45, 7, 8};
    const auto run = perform_generation_run(workspace_.workspace(), choices);
    ASSERT_TRUE(run.inputs);
    EXPECT_EQ(run.report.status,
              "No data file found for Saturday Lotto. Using fallback numbers. "
              "Latest official result added to session history.");
    EXPECT_EQ(run.inputs->latest_numbers, choices.cached_latest_numbers);
    EXPECT_EQ(run.inputs->draws, (Draws{{40, 41, 42, 43, 44, 45}}));
    EXPECT_EQ(run.inputs->overdue.size(), 39u);
    EXPECT_EQ(run.inputs->overdue.back(), 39);
}

TEST_F(GenerationRunTest, EachRunAppendsToTheLogAndAnInvalidLogIsReplaced) {
    test::write_text_file(log_path(), "[{\"game\": ");
    perform_generation_run(workspace_.workspace(), choices_for("Powerball", 2, 0, 0));
    perform_generation_run(workspace_.workspace(), choices_for("Powerball", 0, 9, 2));
    const Json log = read_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["lines"].size(), 2u);
    EXPECT_EQ(log[1]["lines"][0].size(), 9u);
}

TEST_F(GenerationRunTest, AnUnwritableLogEndsTheRunAfterItsCardsAndStatus) {
    std::filesystem::create_directories(log_path() / "blocked");
    const auto run = perform_generation_run(workspace_.workspace(), GenerationChoices{});
    ASSERT_TRUE(run.failure);
    EXPECT_FALSE(run.report.stopped);
    EXPECT_EQ(run.report.sections.size(), 3u);
    EXPECT_EQ(run.report.status, "No data file found for Saturday Lotto. Using fallback numbers.");
}

TEST_F(GenerationRunTest, PreparingSetsTheStatusAndOnlyFinishingLogsOnce) {
    auto run = prepare_generation_run(workspace_.workspace(), GenerationChoices{});
    EXPECT_EQ(run.stage, RunStage::Prepared);
    EXPECT_EQ(run.report.sections.size(), 3u);
    EXPECT_EQ(run.report.status, "No data file found for Saturday Lotto. Using fallback numbers.");
    EXPECT_FALSE(std::filesystem::exists(log_path()));
    finish_generation_run(workspace_.workspace(), run);
    EXPECT_EQ(run.stage, RunStage::Logged);
    finish_generation_run(workspace_.workspace(), run);
    EXPECT_EQ(read_log().size(), 1u);
}

TEST_F(GenerationRunTest, OnlyAPreparedRunIsLogged) {
    auto computed = compute_generation_run(workspace_.workspace(), GenerationChoices{});
    EXPECT_EQ(computed.stage, RunStage::Computed);
    EXPECT_EQ(computed.report.status, "");
    finish_generation_run(workspace_.workspace(), computed);
    auto stopped = prepare_generation_run(workspace_.workspace(), choices_for("Saturday Lotto", 0, 0, 0));
    EXPECT_EQ(stopped.stage, RunStage::Stopped);
    finish_generation_run(workspace_.workspace(), stopped);
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(GenerationRunTest, AFailedLogWriteLeavesTheRunPreparedWithItsInsights) {
    std::filesystem::create_directories(log_path() / "blocked");
    const auto run = perform_generation_run(workspace_.workspace(), GenerationChoices{});
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.stage, RunStage::Prepared);
    EXPECT_TRUE(run.report.dna);
    EXPECT_TRUE(run.report.analytics_context);
}

TEST(RunReportJson, ResultAndInsightCardsTakeTheirOwnShapes) {
    RunReport report;
    report.game = "Powerball";
    report.status = "ok";
    ReportCard line;
    line.result = {"Game 1 BEST", "Game", {1, 2, 3, 4, 5, 6, 7}, "Powerball", {9}, 61};
    ReportCard insight;
    insight.kind = ReportCard::Kind::Insight;
    insight.title = "Run Signature";
    insight.body = "two\nlines";
    insight.icon = "chart.png";
    report.sections = {{"Predictions", "numbers.png", {line}}, {"AI Draw DNA", "chart.png", {insight}}};
    report.dna_cards = {{"Run Signature", "two\nlines"}};
    report.analytics_snapshot = "Top numbers";

    const Json expected = Json::parse(R"({
      "game": "Powerball", "status": "ok",
      "sections": [
        {"title": "Predictions", "icon": "numbers.png", "cards": [
          {"kind": "result", "title": "Game 1 BEST", "type": "Game", "numbers": [1,2,3,4,5,6,7],
           "bonus_label": "Powerball", "bonus_numbers": [9], "score": 61}]},
        {"title": "AI Draw DNA", "icon": "chart.png", "cards": [
          {"kind": "insight", "title": "Run Signature", "body": "two\nlines", "icon": "chart.png"}]}],
      "results": [{"title": "Game 1 BEST", "type": "Game", "numbers": [1,2,3,4,5,6,7],
                   "bonus_label": "Powerball", "bonus_numbers": [9], "score": 61}],
      "dna_cards": [{"title": "Run Signature", "body": "two\nlines"}],
      "analytics_snapshot": "Top numbers"})");
    EXPECT_EQ(dump_json_document(run_report_to_json(report)), dump_json_document(expected));

    EXPECT_EQ(format_run_report_text(report),
              "== Predictions ==\n"
              "Game 1 BEST  [Score 61%]\n"
              "  01 02 03 04 05 06 07\n"
              "  Powerball: 09\n"
              "\n== AI Draw DNA ==\n"
              "Run Signature\n"
              "  two\n"
              "  lines\n"
              "\nok\n");
}

}  // namespace
}  // namespace bv
