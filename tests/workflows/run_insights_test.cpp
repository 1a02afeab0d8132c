#include "workflows/run_insights.h"

#include <gtest/gtest.h>

#include "engine/game_rules.h"

namespace bv {
namespace {

RunInputs saturday_inputs() {
    RunInputs inputs;
    inputs.rules = game_rules("Saturday Lotto");
    inputs.draws = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    inputs.history_numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    inputs.hot = {1, 2, 3, 4, 5};
    inputs.cold = {1, 2, 3, 4, 5};
    inputs.overdue = {13, 14};
    inputs.latest_numbers = {7, 8, 9, 10, 11, 12, 40, 41};
    return inputs;
}

ReportCard result_card(RunResult result) {
    ReportCard card;
    card.result = std::move(result);
    return card;
}

RunReport report_with_lines() {
    RunReport report;
    report.game = "Saturday Lotto";
    report.sections.push_back(
        {"Predictions",
         "numbers.png",
         {result_card({"Game 1 BEST", "Game", {1, 7, 13, 20, 33, 40}, "Supp", {2, 3}, 70}),
          result_card({"Game 2", "Game", {2, 8, 14, 21, 34, 41}, "Supp", {4, 5}, 62})}});
    report.sections.push_back(
        {"System Game",
         "star.png",
         {result_card({"System 8 Game 1", "System Game", {1, 2, 3, 4, 5, 6, 7, 8}, "", {}, 48})}});
    return report;
}

TEST(RunInsights, AddsTheDrawDnaSectionAfterTheResultCards) {
    RunReport report = report_with_lines();
    const RunInputs inputs = saturday_inputs();
    add_run_insights(report, inputs);

    ASSERT_EQ(report.sections.size(), 3u);
    const ReportSection& dna = report.sections[2];
    EXPECT_EQ(dna.title, "AI Draw DNA");
    EXPECT_EQ(dna.icon, "chart.png");
    ASSERT_EQ(dna.cards.size(), 3u);
    EXPECT_EQ(dna.cards[1].title, "Game 1 BEST Spotlight");
    ASSERT_TRUE(report.dna);
    EXPECT_EQ(report.dna->line_count, 3);
    EXPECT_EQ(report.dna->latest_main_numbers, (Numbers{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(report.dna_cards, build_run_dna_cards(*report.dna));
    for (std::size_t i = 0; i < dna.cards.size(); ++i) {
        EXPECT_EQ(dna.cards[i].kind, ReportCard::Kind::Insight);
        EXPECT_EQ(dna.cards[i].icon, "chart.png");
        EXPECT_EQ(dna.cards[i].title, report.dna_cards[i].first);
        EXPECT_EQ(dna.cards[i].body, report.dna_cards[i].second);
    }
    // The insight cards are not results.
    EXPECT_EQ(report.results().size(), 3u);

    ASSERT_TRUE(report.analytics_context);
    EXPECT_EQ(report.analytics_context->generated_numbers.size(), 20u);
    EXPECT_EQ(report.analytics_context->scores, (Numbers{70, 62, 48}));
    EXPECT_EQ(report.analytics_context->max_number, 45);
    EXPECT_EQ(report.analytics_snapshot,
              "Game: Saturday Lotto\n"
              "History numbers loaded: 12\n"
              "Historical draws loaded: 2\n"
              "Hot: 01 02 03 04 05\n"
              "Cold: 01 02 03 04 05\n"
              "Overdue: 13 14\n"
              "Current generated numbers: 20");
}

TEST(RunInsights, RunWithoutLinesGetsOnlyTheAnalytics) {
    RunReport report;
    report.game = "Saturday Lotto";
    add_run_insights(report, saturday_inputs());
    EXPECT_TRUE(report.sections.empty());
    EXPECT_FALSE(report.dna);
    EXPECT_TRUE(report.dna_cards.empty());
    ASSERT_TRUE(report.analytics_context);
    EXPECT_TRUE(report.analytics_context->has_data);
    EXPECT_EQ(report.analytics_snapshot.find("Current generated numbers"), std::string::npos);
}

}  // namespace
}  // namespace bv
