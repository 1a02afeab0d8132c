/*
 * Turns stored check results into win notices and compares their texts, prizes, JSON and keys. The
 * first test goes the whole way, from saving lines through tracking a draw to the notices, and the
 * second feeds win_notice stored values that name no division won.
 */
#include "vault/win_notice.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

RunResult line(std::string title, Numbers numbers) {
    RunResult result;
    result.title = std::move(title);
    // The size is read before the move below takes the numbers away; more than six numbers make
    // the line a system.
    result.type = numbers.size() > 6 ? "System Game" : "Prediction";
    result.numbers = std::move(numbers);
    return result;
}

// The notices come from real checks, so the texts follow what the tracking stores.
TEST(WinNotice, NamesTheDivisionDrawLineAndPrizeOrSaysThePrizeIsNotPublished) {
    test::TempDir dir;
    test::FakeClock clock;
    const auto vault = dir.path() / "line_vault.json";
    add_saved_lines("Saturday Lotto",
                    {line("Five and a supp", {1, 2, 3, 4, 5, 40}), line("Nothing", {20, 21, 22, 23, 24, 25}),
                     line("Four", {1, 2, 3, 4, 30, 31}), line("System", {1, 2, 3, 10, 11, 12, 40, 41})},
                    vault, "Mine");
    // Division 4 is left out of the dividends, so the line that wins it has a notice without a
    // prize.
    const LatestResult latest =
        test::latest_result_of(Json::parse(R"({"draw_number": 4741, "draw_date": "2025-03-01T00:00:00",
        "main_numbers": [1, 2, 3, 4, 5, 6], "secondary_numbers": [40, 41],
        "dividends": [{"division": 2, "winners": 4, "dividend": 1035.05}, {"division": 5, "dividend": 30.0},
                      {"division": 6, "dividend": 12.5}]})"));
    const auto wins = win_notices(track_latest_result("Saturday Lotto", latest, vault));

    ASSERT_EQ(wins.size(), 3u) << "the line that won nothing has no notice";
    EXPECT_EQ(wins[0].text, "Division 2 on Saturday Lotto draw 4741: Mine - Five and a supp, $1,035.05");
    EXPECT_EQ(wins[1].text, "Division 4 on Saturday Lotto draw 4741: Mine - Four, prize not published");
    EXPECT_FALSE(wins[1].prize);
    // The system's 9 lines of Division 5 and 1 of Division 6 pay 9 x 30 + 12.50.
    EXPECT_EQ(wins[2].text,
              "Division 5 x 9, Division 6 x 1 on Saturday Lotto draw 4741: Mine - System, $282.50");
    // Of several divisions won, the notice carries the highest, which has the lowest number.
    EXPECT_EQ(wins[2].division, 5);
    EXPECT_EQ(to_json(wins[0]), Json::parse(R"({"game": "Saturday Lotto", "draw_number": 4741,
        "line_name": "Mine - Five and a supp", "division": 2, "prize": 1035.05,
        "prize_text": "Division 2 - $1,035.05"})"));
    EXPECT_EQ(win_key(wins[0]), "Saturday Lotto|4741|" + wins[0].saved_line_id);
}

TEST(WinNotice, ChecksWithoutADivisionOrOfAnotherShapeAreNoWin) {
    for (const char* text :
         {R"({"division": null})", R"({"division": 0})", R"({"division": "2"})", "[]", "7"})
        EXPECT_FALSE(win_notice(tracked_result_from_json(Json::parse(text)))) << text;
}

}  // namespace
}  // namespace bv
