#include "vault/tracked_divisions.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/game_rules.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "support/vault_document.h"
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
    const Json latest_json = Json::parse(R"({"draw_number": 4500, "draw_date": "2025-03-01T00:00:00",
        "draw_display_name": "Saturday Lotto Draw 4500", "main_numbers": [1, 2, 3, 4, 5, 6],
        "secondary_numbers": [40, 41],
        "dividends": [{"division": 2, "winners": 4, "dividend": 6543.1}, {"division": 5, "dividend": 30.0}]})");
    const LatestResult latest = test::latest_result_of(latest_json);
    const auto checks = track_latest_result("Saturday Lotto", latest, vault());
    ASSERT_EQ(checks.size(), 3u);
    const TrackedWinnings& five = checks[0].winnings.value();
    EXPECT_EQ(five.division, 2);
    EXPECT_EQ(five.prize, 6543.1);
    EXPECT_EQ(five.prize_text, "Division 2 - $6,543.10");
    EXPECT_EQ(five.supp_hits, 1);
    EXPECT_EQ(checks[0].match_label, "5/6 main");
    const TrackedWinnings& nothing = checks[1].winnings.value();
    EXPECT_FALSE(nothing.division.has_value());
    EXPECT_EQ(nothing.prize_text, "No prize division");
    EXPECT_FALSE(nothing.system_divisions.has_value());
    // Eight numbers, three of them drawn and both supps: 3 + 1 or 2 supps in
    // C(3,3) x (C(2,1) C(3,2) + C(2,2) C(3,1)) = 9 lines, 3 alone in C(3,3) x C(3,3) = 1 line.
    const TrackedWinnings& system = checks[2].winnings.value();
    EXPECT_EQ(system.system_divisions, (std::map<int, long long>{{5, 9}, {6, 1}}));
    EXPECT_EQ(to_json(checks[2])["system_divisions"], Json::parse(R"({"5": 9, "6": 1})"));
    EXPECT_EQ(system.division, 5);
    EXPECT_EQ(system.prize_text, "Division 5 x 9 - $30.00, Division 6 x 1 - prize not published");
    EXPECT_FALSE(system.prize.has_value());
    EXPECT_EQ(system.dividends, latest.dividends);

    const Json stored = test::exported_vault(vault())["tracked_results"];
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], to_json(checks[0]));
    const VaultSnapshot snapshot = get_game_snapshot("Saturday Lotto", vault());
    EXPECT_EQ(build_vault_division_text(snapshot),
              "Latest division: " + snapshot.tracked_results.front().saved_line_name + " -> " +
                  snapshot.tracked_results.front().winnings.value().prize_text + " (Draw 4500)");
}

TEST_F(TrackedDivisions, APowerballLineNeedsItsOwnPowerballAndADrawOfTheOlderMatrixWinsNothing) {
    add_saved_lines("Powerball", {saved("Four and PB", {1, 2, 3, 4, 10, 11, 12}, {7})}, vault());
    const auto current = track_latest_result(
        "Powerball",
        test::latest_result_of(Json::parse(R"({"draw_number": 1500, "main_numbers": [1, 2, 3, 4, 5, 6, 30],
                                     "secondary_numbers": [7]})")),
        vault());
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].winnings.value().prize_text, "Division 6 - prize not published");
    EXPECT_EQ(current[0].winnings.value().dividends, Dividends{});
    const auto older = track_latest_result(
        "Powerball",
        test::latest_result_of(Json::parse(R"({"draw_number": 1100, "main_numbers": [1, 2, 3, 4, 5, 6],
                                     "secondary_numbers": [7]})")),
        vault());
    ASSERT_EQ(older.size(), 1u);
    EXPECT_FALSE(older[0].winnings.value().division.has_value());
    EXPECT_EQ(older[0].winnings.value().prize_text, "No division (older game format)");
}

TEST_F(TrackedDivisions, AChecksStoredBeforeDivisionsStayReadableAndGetTheirDivisionWorkedOut) {
    const auto fixture = test::fixture_path("vault/checks_before_divisions.json");
    std::filesystem::copy_file(fixture, vault());
    const VaultSnapshot snapshot = get_game_snapshot("Oz Lotto", vault());
    ASSERT_EQ(snapshot.tracked_results.size(), 1u);
    EXPECT_FALSE(snapshot.tracked_results[0].winnings.has_value());
    // Four winning numbers: Division 6 whatever the supps.
    EXPECT_EQ(tracked_division_text(snapshot.tracked_results[0]), "Division 6 - prize not published");
    EXPECT_EQ(build_vault_division_text(snapshot),
              "Latest division: Old line -> Division 6 - prize not published (Draw 1580)");

    // A new draw adds a check with the fields and leaves the old one as it was.
    const Json before = test::exported_vault(vault())["tracked_results"][0];
    track_latest_result(
        "Oz Lotto",
        test::latest_result_of(Json::parse(R"({"draw_number": 1581, "main_numbers": [1, 2, 3, 30, 31, 32, 33],
                                                    "secondary_numbers": [10, 40, 41]})")),
        vault());
    const Json after = test::exported_vault(vault())["tracked_results"];
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before);
    EXPECT_EQ(after[1]["prize_text"], "Division 7 - prize not published");
}

// One Saturday Lotto line that held all six numbers of draw 4500, checked before divisions
// were kept, with every number written in the given form.
std::string six_of_six_vault(const std::function<std::string(int)>& number) {
    auto list = [&](std::initializer_list<int> values) {
        std::string text;
        for (int value : values)
            text += (text.empty() ? "" : ", ") + number(value);
        return "[" + text + "]";
    };
    const std::string six = list({1, 2, 3, 4, 5, 6});
    return R"({"saved_lines": [{"id": "0a1b2c3d4e5f", "game": "Saturday Lotto", "name": "Six",
        "numbers": )" +
           six + R"(, "bonus_numbers": [], "created_at": "2025-03-01T10:00:00"}],
      "tracked_results": [{"saved_line_id": "0a1b2c3d4e5f", "saved_line_name": "Six",
        "game": "Saturday Lotto", "draw_number": )" +
           number(4500) + R"(, "checked_at": "2025-03-01T21:00:00",
        "saved_numbers": )" +
           six + R"(, "saved_bonus_numbers": [], "main_hits": )" + number(6) + R"(,
        "hit_numbers": )" +
           six + R"(, "bonus_hit": false, "latest_main_numbers": )" + six + R"(,
        "latest_bonus_numbers": )" +
           list({7, 8}) + R"(, "match_label": "6/6 main"}]})";
}

struct NumberFormCase {
    const char* name;
    std::function<std::string(int)> number;
};

class StoredNumberForms : public testing::TestWithParam<NumberFormCase> {};

TEST_P(StoredNumberForms, ReadAsTheSameWholeNumbersAndWinTheSameDivision) {
    test::TempDir dir;
    const auto vault = dir.path() / "line_vault.json";
    test::write_text_file(vault, six_of_six_vault(GetParam().number));
    const VaultSnapshot snapshot = get_game_snapshot("Saturday Lotto", vault);
    ASSERT_EQ(snapshot.saved_lines.size(), 1u);
    EXPECT_EQ(format_numbers(snapshot.saved_lines[0].line.numbers), "01 02 03 04 05 06");
    EXPECT_EQ(build_vault_division_text(snapshot),
              "Latest division: Six -> Division 1 - prize not published (Draw 4500)");
    EXPECT_EQ(snapshot.recent_hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredNumberForms,
                         testing::Values(NumberFormCase{"integers", [](int n) { return std::to_string(n); }},
                                         NumberFormCase{"reals_without_a_fraction",
                                                        [](int n) { return std::to_string(n) + ".0"; }},
                                         NumberFormCase{"reals_with_an_exponent",
                                                        [](int n) { return std::to_string(n) + "e0"; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackedDivisionTexts, AreEmptyForChecksOfUnknownGamesAndNothingTrackedIsSaid) {
    EXPECT_EQ(tracked_division_text(
                  tracked_result_from_json(Json::parse(R"({"game": "Keno", "saved_numbers": [1]})"))),
              "");
    EXPECT_EQ(tracked_division_text(tracked_result_from_json(Json("text"))), "");
    EXPECT_EQ(build_vault_division_text(VaultSnapshot{}),
              "Latest division: nothing tracked yet for this game.");
}

}  // namespace
}  // namespace bv
