#include "vault/tracked_divisions.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

RunResult saved(std::string title, Numbers numbers, Numbers bonus = {}) {
    RunResult result;
    result.title = std::move(title);
    result.type = numbers.size() > 7 ? "System Game" : "Prediction";
    result.numbers = std::move(numbers);
    result.bonus_label = bonus.empty() ? "" : "Powerball";
    result.bonus_numbers = std::move(bonus);
    return result;
}

class TrackedDivisions : public testing::Test {
protected:
    std::filesystem::path vault() const { return dir.path() / "line_vault.json"; }

    test::TempDir dir;
    test::FakeClock clock;
};

TEST_F(TrackedDivisions, ChecksCarryTheDivisionAndThePrizeOfTheRecord) {
    add_saved_lines(
        "Saturday Lotto",
        {saved("Five and a supp", {1, 2, 3, 4, 5, 40}), saved("Nothing", {20, 21, 22, 23, 24, 25}),
         saved("System", {1, 2, 3, 10, 11, 12, 40, 41})},
        vault());
    const LatestResult latest = Json::parse(R"({"draw_number": 4500, "draw_date": "2025-03-01T00:00:00",
        "draw_display_name": "Saturday Lotto Draw 4500", "main_numbers": [1, 2, 3, 4, 5, 6],
        "secondary_numbers": [40, 41],
        "dividends": [{"division": 2, "winners": 4, "dividend": 6543.1}, {"division": 5, "dividend": 30.0}]})");
    const auto checks = track_latest_result("Saturday Lotto", latest, vault());
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0]["division"], 2);
    EXPECT_EQ(checks[0]["prize"], 6543.1);
    EXPECT_EQ(checks[0]["prize_text"], "Division 2 - $6,543.10");
    EXPECT_EQ(checks[0]["supp_hits"], 1);
    EXPECT_EQ(checks[0]["match_label"], "5/6 main");
    EXPECT_TRUE(checks[1]["division"].is_null());
    EXPECT_EQ(checks[1]["prize_text"], "No prize division");
    EXPECT_FALSE(checks[1].contains("system_divisions"));
    // Eight numbers, three of them drawn and both supps: 3 + 1 or 2 supps in
    // C(3,3) x (C(2,1) C(3,2) + C(2,2) C(3,1)) = 9 lines, 3 alone in C(3,3) x C(3,3) = 1 line.
    EXPECT_EQ(checks[2]["system_divisions"], Json::parse(R"({"5": 9, "6": 1})"));
    EXPECT_EQ(checks[2]["division"], 5);
    EXPECT_EQ(checks[2]["prize_text"], "Division 5 x 9 - $30.00, Division 6 x 1 - prize not published");
    EXPECT_TRUE(checks[2]["prize"].is_null());
    EXPECT_EQ(checks[2]["dividends"], latest["dividends"]);

    const Json stored = load_vault(vault())["tracked_results"];
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], checks[0]);
    const VaultSnapshot snapshot = get_game_snapshot("Saturday Lotto", vault());
    EXPECT_EQ(build_vault_division_text(snapshot),
              "Latest division: " + snapshot.tracked_results.front()["saved_line_name"].get<std::string>() +
                  " -> " + snapshot.tracked_results.front()["prize_text"].get<std::string>() +
                  " (Draw 4500)");
}

TEST_F(TrackedDivisions, APowerballLineNeedsItsOwnPowerballAndADrawOfTheOlderMatrixWinsNothing) {
    add_saved_lines("Powerball", {saved("Four and PB", {1, 2, 3, 4, 10, 11, 12}, {7})}, vault());
    const auto current = track_latest_result(
        "Powerball", Json::parse(R"({"draw_number": 1500, "main_numbers": [1, 2, 3, 4, 5, 6, 30],
                                     "secondary_numbers": [7]})"),
        vault());
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["prize_text"], "Division 6 - prize not published");
    EXPECT_EQ(current[0]["dividends"], Json::array());
    const auto older = track_latest_result(
        "Powerball", Json::parse(R"({"draw_number": 1100, "main_numbers": [1, 2, 3, 4, 5, 6],
                                     "secondary_numbers": [7]})"),
        vault());
    ASSERT_EQ(older.size(), 1u);
    EXPECT_TRUE(older[0]["division"].is_null());
    EXPECT_EQ(older[0]["prize_text"], "No division (older game format)");
}

TEST_F(TrackedDivisions, AChecksStoredBeforeDivisionsStayReadableAndGetTheirDivisionWorkedOut) {
    const auto fixture = test::fixture_path("vault/checks_before_divisions.json");
    std::filesystem::copy_file(fixture, vault());
    const VaultSnapshot snapshot = get_game_snapshot("Oz Lotto", vault());
    ASSERT_EQ(snapshot.tracked_results.size(), 1u);
    EXPECT_FALSE(snapshot.tracked_results[0].contains("prize_text"));
    // Four winning numbers: Division 6 whatever the supps.
    EXPECT_EQ(tracked_division_text(snapshot.tracked_results[0]), "Division 6 - prize not published");
    EXPECT_EQ(build_vault_division_text(snapshot),
              "Latest division: Old line -> Division 6 - prize not published (Draw 1580)");

    // A new draw adds a check with the fields and leaves the old one as it was.
    const Json before = load_vault(vault())["tracked_results"][0];
    track_latest_result("Oz Lotto",
                        Json::parse(R"({"draw_number": 1581, "main_numbers": [1, 2, 3, 30, 31, 32, 33],
                                                    "secondary_numbers": [10, 40, 41]})"),
                        vault());
    const Json after = load_vault(vault())["tracked_results"];
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before);
    EXPECT_EQ(after[1]["prize_text"], "Division 7 - prize not published");
}

TEST(TrackedDivisionTexts, AreEmptyForChecksOfUnknownGamesAndNothingTrackedIsSaid) {
    EXPECT_EQ(tracked_division_text(Json::parse(R"({"game": "Keno", "saved_numbers": [1]})")), "");
    EXPECT_EQ(tracked_division_text(Json("text")), "");
    EXPECT_EQ(build_vault_division_text(VaultSnapshot{}),
              "Latest division: nothing tracked yet for this game.");
}

}  // namespace
}  // namespace bv
