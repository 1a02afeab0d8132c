#include "workflows/number_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/json_document.h"
#include "engine/scoring.h"
#include "history/game_history.h"
#include "support/official_records.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

// Without a workbook every check uses the fallback history 1..range (hot and cold
// 1..5, no draws); a cached latest result becomes the one draw of the session.
class NumberCheckTest : public testing::Test {
protected:
    std::filesystem::path log_path() const { return workspace_.root() / "auto_history.json"; }

    test::ScopedWorkspace workspace_;
};

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

TEST_F(NumberCheckTest, SaturdayEntryWithoutLatestResultUsesHistoryOnly) {
    NumberEntry entry = validate_number_entry("Saturday Lotto", "38 3 12 18 24 31");
    NumberCheck check = perform_number_check(workspace_.workspace(), "Saturday Lotto", entry, {});
    ASSERT_FALSE(check.failure) << *check.failure;

    const RunReport& report = check.report;
    ASSERT_EQ(report.sections.size(), 1u);
    EXPECT_EQ(report.sections[0].title, "My Number Check");
    EXPECT_EQ(report.sections[0].icon, "match.png");
    ASSERT_EQ(report.sections[0].cards.size(), 2u);
    const int score = score_line({3, 12, 18, 24, 31, 38}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 45);
    EXPECT_EQ(report.results(),
              (std::vector<RunResult>{{"My Entry", "Custom Check", {3, 12, 18, 24, 31, 38}, "", {}, score}}));
    const ReportCard& summary = report.sections[0].cards[1];
    EXPECT_EQ(summary.kind, ReportCard::Kind::Insight);
    EXPECT_EQ(summary.title, "Check Results");
    EXPECT_EQ(summary.icon, "results.png");
    EXPECT_EQ(summary.body, check.summary);
    EXPECT_TRUE(has_line(check.summary, "Latest official main hits: latest result not available yet."));
    EXPECT_TRUE(has_line(check.summary, "Hot numbers in your line: 03"));

    EXPECT_EQ(report.status,
              "Checked your numbers against 0 historical draws using history only. "
              "No data file found for Saturday Lotto. Using fallback numbers.");
    EXPECT_TRUE(has_line(report.analytics_snapshot, "Current generated numbers: 6"));
    EXPECT_TRUE(
        has_line(report.analytics_snapshot, "Checked entry score: " + std::to_string(score) + "/100"));
    EXPECT_EQ(report.analytics_snapshot.find("Latest official hits"), std::string::npos);
    EXPECT_FALSE(report.dna);
    EXPECT_TRUE(report.dna_cards.empty());
    ASSERT_TRUE(report.analytics_context);
    EXPECT_EQ(report.analytics_context->generated_numbers, (Numbers{3, 12, 18, 24, 31, 38}));
    EXPECT_EQ(report.analytics_context->scores, (Numbers{score}));

    Json log = read_json_document(log_path()).value();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["game"], "Saturday Lotto");
    EXPECT_EQ(log[0]["lines"], Json::parse("[[3, 12, 18, 24, 31, 38]]"));
}

TEST_F(NumberCheckTest, PowerballEntryAgainstTheCachedLatestResult) {
    NumberEntry entry = validate_number_entry("Powerball", "2 9 14 20 27 31 35", "15");
    NumberCheck check =
        perform_number_check(workspace_.workspace(), "Powerball", entry, {35, 2, 9, 14, 20, 27, 31, 15});
    ASSERT_FALSE(check.failure) << *check.failure;

    const auto results = check.report.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].bonus_label, "Powerball");
    EXPECT_EQ(results[0].bonus_numbers, (Numbers{15}));
    EXPECT_EQ(check.analysis.latest_main_hit_count, 7);
    EXPECT_EQ(check.analysis.exact_match_count, 1);
    EXPECT_TRUE(has_line(check.summary, "Latest Powerball: 15 (matched)"));
    EXPECT_TRUE(has_line(check.report.analytics_snapshot, "Latest official hits: 7/7 main"));
    EXPECT_TRUE(has_line(check.report.analytics_snapshot, "Powerball check: matched"));
    EXPECT_EQ(check.report.status,
              "Checked your numbers against 1 historical draws and latest official result. "
              "No data file found for Powerball. Using fallback numbers. "
              "Latest official result added to session history.");
    // The entered Powerball is no generated number of the charts.
    EXPECT_EQ(check.report.analytics_context->generated_numbers, (Numbers{2, 9, 14, 20, 27, 31, 35}));
}

TEST_F(NumberCheckTest, PowerballNotEnteredGetsNoPowerballCheckLine) {
    NumberEntry entry = validate_number_entry("Powerball", "1 2 3 4 5 6 7", "");
    NumberCheck check =
        perform_number_check(workspace_.workspace(), "Powerball", entry, {35, 2, 9, 14, 20, 27, 31, 15});
    EXPECT_EQ(check.report.results().at(0).bonus_label, "");
    EXPECT_TRUE(has_line(check.summary, "Your Powerball: not entered"));
    EXPECT_TRUE(has_line(check.report.analytics_snapshot, "Latest official hits: 1/7 main"));
    EXPECT_EQ(check.report.analytics_snapshot.find("Powerball check"), std::string::npos);
}

TEST_F(NumberCheckTest, SeedHistoryIsCountedInTheStatusLine) {
    std::filesystem::create_directories(workspace_.root() / "data");
    std::filesystem::copy_file(std::filesystem::path(BV_SOURCE_DIR) / "data" / "Saturday.xlsx",
                               workspace_.root() / "data" / "Saturday.xlsx");
    const std::size_t draws = load_runtime_history(current_workspace(), "Saturday Lotto", {}).draws.size();
    ASSERT_GT(draws, 0u);
    NumberCheck check = perform_number_check(workspace_.workspace(), "Saturday Lotto",
                                             validate_number_entry("Saturday Lotto", "1 2 3 4 5 6"), {});
    ASSERT_FALSE(check.failure) << *check.failure;
    EXPECT_EQ(check.report.status, "Checked your numbers against " + std::to_string(draws) +
                                       " historical draws using history only.");
    EXPECT_TRUE(
        has_line(check.report.analytics_snapshot, "Historical draws loaded: " + std::to_string(draws)));
}

TEST_F(NumberCheckTest, UnwritableRunLogIsReportedAsAFailureAfterTheCards) {
    std::filesystem::create_directories(log_path() / "blocker");
    NumberCheck check = perform_number_check(workspace_.workspace(), "Saturday Lotto",
                                             validate_number_entry("Saturday Lotto", "1 2 3 4 5 6"), {});
    ASSERT_TRUE(check.failure);
    EXPECT_EQ(check.report.sections.size(), 1u);
    EXPECT_FALSE(check.report.status.empty());
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

std::string last_line(const std::string& text) {
    return text.substr(text.rfind('\n') + 1);
}

TEST_F(NumberCheckTest, TheSummaryEndsWithTheDivisionAndPrizeOfTheCachedDraw) {
    const NumberEntry entry = validate_number_entry("Saturday Lotto", "1 2 3 4 5 40");
    CheckDraw draw;
    draw.latest_result =
        test::latest_result_of(Json::parse(R"({"draw_number": 4500, "main_numbers": [1, 2, 3, 4, 5, 6],
        "secondary_numbers": [40, 41], "dividends": [{"division": 2, "winners": 3, "dividend": 6543.1}]})"));
    const NumberCheck check = perform_number_check(workspace_.workspace(), "Saturday Lotto", entry,
                                                   {1, 2, 3, 4, 5, 6, 40, 41}, draw);
    ASSERT_FALSE(check.failure) << *check.failure;
    EXPECT_EQ(last_line(check.summary), "Division: 2 - $6,543.10");
    const std::string before = check.summary.substr(0, check.summary.rfind('\n'));
    EXPECT_EQ(last_line(before).rfind("Cold numbers in your line: ", 0), 0u) << check.summary;
    ASSERT_TRUE(check.division);
    EXPECT_EQ(check.division->prize, 6543.1);
    EXPECT_EQ(check.division->prize_text, "Division 2 - $6,543.10");
}

TEST_F(NumberCheckTest, WithoutDividendsOrAWinTheSummarySaysThePrizeIsNotPublished) {
    const NumberEntry entry = validate_number_entry("Weekday Windfall", "1 40 41 20 21 22");
    const NumberCheck won =
        perform_number_check(workspace_.workspace(), "Weekday Windfall", entry, {1, 2, 3, 4, 5, 6, 40, 41});
    EXPECT_EQ(last_line(won.summary), "Division: 6 - prize not published");
    const NumberCheck lost =
        perform_number_check(workspace_.workspace(), "Weekday Windfall", entry, {1, 2, 3, 4, 5, 6, 40, 42});
    EXPECT_EQ(last_line(lost.summary), "No prize division");
    const NumberCheck none = perform_number_check(workspace_.workspace(), "Weekday Windfall", entry, {});
    EXPECT_EQ(last_line(none.summary), "Cold numbers in your line: 01");
    EXPECT_FALSE(none.division);
}

TEST_F(NumberCheckTest, AGivenDrawIsJudgedButNeverMergedIntoTheHistory) {
    const NumberEntry entry = validate_number_entry("Powerball", "1 2 3 4 10 11 12", "7");
    CheckDraw draw;
    draw.given_draw = DrawRecord{.main = {1, 2, 3, 4, 5, 6, 30}, .secondary = {7}};
    // A cached record of another draw lends the given draw neither its dividends nor its rules.
    draw.latest_result = test::latest_result_of(
        Json::parse(R"({"draw_number": 1, "dividends": [{"division": 6, "dividend": 55.0}]})"));
    const NumberCheck check = perform_number_check(workspace_.workspace(), "Powerball", entry, {}, draw);
    ASSERT_FALSE(check.failure) << *check.failure;
    EXPECT_EQ(last_line(check.summary), "Division: 6 - prize not known for a typed draw");
    EXPECT_TRUE(has_line(check.summary, "Latest Powerball: 07 (matched)"));
    EXPECT_EQ(check.analysis.exact_match_count, 0);
    EXPECT_TRUE(has_line(check.report.analytics_snapshot, "Historical draws loaded: 0"));
}

}  // namespace
}  // namespace bv
