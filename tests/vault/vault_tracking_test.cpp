#include "workflows/vault_tracking.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "support/vault_document.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

RunResult pick(Numbers numbers, Numbers bonus = {}) {
    RunResult result;
    result.title = "Best Pick";
    result.type = "Prediction";
    result.numbers = std::move(numbers);
    result.bonus_label = bonus.empty() ? "" : "Powerball";
    result.bonus_numbers = std::move(bonus);
    return result;
}

OfficialGameData official_record(std::string game, Json latest_result, std::string schedule) {
    Json record = {{"game", game},
                   {"headline", game + " official pages loaded"},
                   {"draw_schedule", schedule},
                   {"status", "ok"},
                   {"notes", ""}};
    if (!latest_result.is_null())
        record["latest_result"] = std::move(latest_result);
    return test::official_record_of(record);
}

Json powerball_draw(Json number, Numbers main, int powerball) {
    return {{"draw_number", std::move(number)}, {"draw_date", "2025-03-06T00:00:00"},
            {"draw_display_name", "Powerball"}, {"main_numbers", main},
            {"secondary_numbers", {powerball}}, {"all_numbers", Json::array()}};
}

class VaultTracking : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock;
    fs::path vault = dir / "line_vault.json";
};

TEST_F(VaultTracking, ARecordWithALatestResultChecksTheLinesAndFillsTheirSchedule) {
    add_saved_lines("Powerball", {pick({1, 2, 3, 4, 5, 6, 7}, {9})}, vault);
    auto outcome = process_vault_tracking(
        "Powerball",
        official_record("Powerball", powerball_draw(1500, {1, 2, 3, 20, 21, 22, 23}, 9),
                        "Draws every Thursday night"),
        vault);
    EXPECT_TRUE(outcome.error.empty());
    ASSERT_EQ(outcome.updates.size(), 1u);
    EXPECT_EQ(outcome.updates[0].match_label, "3/7 main + Powerball");
    EXPECT_EQ(outcome.updates[0].saved_draw_days, std::vector<std::string>{"Thursday"});
    EXPECT_EQ(test::exported_vault(vault)["saved_lines"][0]["draw_schedule"], "Draws every Thursday night");
}

TEST_F(VaultTracking, ARecordWithoutLatestResultChecksNothing) {
    add_saved_lines("Powerball", {pick({1, 2, 3, 4, 5, 6, 7}, {9})}, vault);
    OfficialGameData error_record =
        test::official_record_of({{"game", "Powerball"},
                                  {"status", "error"},
                                  {"headline", "Powerball official data unavailable"},
                                  {"notes", "timed out"}});
    EXPECT_TRUE(process_vault_tracking("Powerball", error_record, vault).updates.empty());
    EXPECT_TRUE(process_vault_tracking("Powerball", official_record("Powerball", nullptr, ""), vault)
                    .updates.empty());
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_tracked_results, 0);
}

TEST_F(VaultTracking, AFailedTrackingCountsAsNoUpdatesAndSaysWhy) {
    // The store saves lines for any name, but a check needs the game's rules.
    add_saved_lines("Lucky Dip", {pick({1, 2, 3})}, vault);
    auto outcome = process_vault_tracking(
        "Lucky Dip", official_record("Lucky Dip", powerball_draw(1, {1, 2, 3}, 4), ""), vault);
    EXPECT_TRUE(outcome.updates.empty());
    EXPECT_EQ(outcome.error, "Unknown game: Lucky Dip");
    EXPECT_EQ(get_game_snapshot("Lucky Dip", vault).total_tracked_results, 0);
}

TEST_F(VaultTracking, TheSummaryOfAnEmptyVaultInvitesTheFirstSave) {
    EXPECT_EQ(build_vault_summary_text(get_game_snapshot("Powerball", vault)),
              "Saved lines: 0\n"
              "Auto checks logged: 0\n"
              "Best tracked hit: save lines now and the app will start tracking them.\n"
              "Latest live sync: nothing tracked yet for this game.\n"
              "Hit watch: no tracked highlight hits yet.");
}

TEST_F(VaultTracking, TheSummaryNamesTheBestHitAndTheLatestSync) {
    add_saved_lines("Powerball", {pick({1, 2, 3, 4, 5, 6, 7}, {9})}, vault, "Strong");
    add_saved_lines("Powerball", {pick({10, 11, 12, 13, 14, 15, 16}, {1})}, vault, "Weak");
    auto first = process_vault_tracking(
        "Powerball", official_record("Powerball", powerball_draw(1500, {1, 2, 3, 4, 21, 22, 23}, 9), ""),
        vault);
    clock.advance(std::chrono::minutes(1));
    auto second = process_vault_tracking(
        "Powerball",
        official_record("Powerball", powerball_draw("1501", {10, 30, 31, 32, 33, 34, 35}, 2), ""), vault);
    auto snapshot = get_game_snapshot("Powerball", vault);
    EXPECT_EQ(build_vault_summary_text(snapshot, first.updates),
              "Saved lines: 2\n"
              "Auto checks logged: 4\n"
              "Best tracked hit: Strong -> 4/7 main + Powerball (Draw 1500)\n"
              "Latest live sync: Strong -> 4/7 main + Powerball (Draw 1500)\n"
              "Hit watch: 1 saved-line checks at 3+ main hits or a Powerball match.");
    auto without_updates = build_vault_summary_text(snapshot);
    EXPECT_NE(without_updates.find("Latest live sync: Strong -> 0/7 main without Powerball (Draw 1501)"),
              std::string::npos)
        << "the snapshot's newest check, first in saved-line order";
}

}  // namespace
}  // namespace bv
