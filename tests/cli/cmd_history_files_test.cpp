// import and backfill: the two verbs that add draws to a game's workbook.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/clock.h"
#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

class HistoryFileCommands : public test::CliSuite<HistoryFileCommands> {
protected:
    // Every test starts from the shipped Powerball workbook (draws 1144 to 1589).
    void SetUp() override {
        CliSuite::SetUp();
        fs::create_directories(app() / "data");
        fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / "Powerball.xlsx", app() / "data" / "Powerball.xlsx");
    }

    static test::ProcessResult cli(const std::string& args, const std::string& environment = {}) {
        return sandbox().run(args, environment);
    }
    static Json history_json() {
        const auto result = cli("history --game Powerball --json");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return Json::parse(result.out);
    }
};

TEST_F(HistoryFileCommands, ImportMergesACsvAndReportsEveryRow) {
    test::write_text_file(app() / "draws.csv",
                          "\xEF\xBB\xBF"
                          "Draw,Date,Numbers,Powerball\r\n"
                          "1589,2026-10-29,3 14 34 31 27 5 7,1\r\n"
                          "1590,2026-11-05,1 2 3 4 5 6 7,8\r\n"
                          "1591,2026-11-12,1 2 3 4 5 6,8\r\n"
                          "1588,2026-10-22,1 2 3 4 5 6 7,9\r\n");
    const std::string file = "'" + (app() / "draws.csv").string() + "'";
    const auto result = cli("import --game Powerball " + file + " --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json summary = Json::parse(result.out);
    EXPECT_EQ(summary["added"], 1);
    EXPECT_EQ(summary["already_present"], 1);
    EXPECT_EQ(summary["rejected"],
              Json::parse(R"([{"line": 4, "reason": "6 main numbers; Powerball draws 7"}])"));
    ASSERT_EQ(summary["conflicts"].size(), 1u);
    EXPECT_EQ(summary["conflicts"][0]["line"], 5);
    EXPECT_NE(result.err.find("Conflicting draws were left as the workbook has them."), std::string::npos);

    const Json history = history_json();
    ASSERT_EQ(history["draws"].size(), 447u);
    EXPECT_EQ(history["draws"].back(), Json::parse("[1, 2, 3, 4, 5, 6, 7]"));

    const auto again = cli("import --game Powerball " + file);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out.substr(0, again.out.find('\n')),
              "Powerball: 0 added, 2 already present, 1 conflict, 1 rejected.");
    EXPECT_NE(again.out.find("  rejected, line 4: 6 main numbers; Powerball draws 7\n"), std::string::npos);
}

TEST_F(HistoryFileCommands, ImportRefusesMissingAndUnreadableFiles) {
    EXPECT_EQ(cli("import --game Powerball").exit_code, 2);
    const auto missing = cli("import --game Powerball nowhere.csv");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("nowhere.csv"), std::string::npos) << missing.err;
}

// A wrong file is named as such before its rows, and the run fails: a script must not
// take a workbook of another game for an import.
TEST_F(HistoryFileCommands, AnImportThatTakesNoDrawSaysWhyFirstAndExitsOne) {
    const fs::path oz_lotto = fs::path(BV_SOURCE_DIR) / "data" / "ozlotto.xlsx";
    const auto other_game = cli("import --game Powerball '" + oz_lotto.string() + "'");
    EXPECT_EQ(other_game.exit_code, 1);
    EXPECT_EQ(other_game.err.rfind(oz_lotto.string() + " holds draws of another game (", 0), 0u)
        << other_game.err;
    EXPECT_NE(other_game.err.find(" draws of Oz Lotto), not of Powerball.\n"), std::string::npos)
        << other_game.err;

    test::write_text_file(app() / "notes.csv", "name,comment\nAnn,hello\n");
    const auto no_draws = cli("import --game Powerball '" + (app() / "notes.csv").string() + "' --json");
    EXPECT_EQ(no_draws.exit_code, 1);
    EXPECT_EQ(no_draws.err,
              (app() / "notes.csv").string() + " is not a draw file: no row of it is a draw of Powerball.\n");
    EXPECT_EQ(Json::parse(no_draws.out)["added"], 0);
    EXPECT_EQ(history_json()["draws"].size(), 446u);
}

TEST_F(HistoryFileCommands, TheTextListsTheFirstTwentyRejectedRowsAndJsonListsAll) {
    std::string text = "Draw,Date,Numbers,Powerball\n1590,2026-11-05,1 2 3 4 5 6 7,8\n";
    for (int n = 0; n < 25; ++n)
        text += "1591,2026-11-12,1 2 3,8\n";
    test::write_text_file(app() / "draws.csv", text);
    const std::string file = "'" + (app() / "draws.csv").string() + "'";

    const auto listed = cli("import --game Powerball " + file);
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("  rejected, line 22: 3 main numbers; Powerball draws 7\n"
                              "  ... and 5 more rejected rows (--json lists them all)\n"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("line 23:"), std::string::npos) << listed.out;
    EXPECT_EQ(Json::parse(cli("import --game Powerball " + file + " --json").out)["rejected"].size(), 25u);
}

// Weekly Powerball draws after the shipped workbook's last (1589 of 29 Oct 2026), each
// with numbers of its own.
std::string powerball_draws(int from, int to) {
    Json draws = Json::array();
    for (int n = from; n <= to; ++n) {
        int year = 0, month = 0, day = 0;
        civil_from_days(days_from_civil(2026, 10, 29) + 7 * (n - 1589), year, month, day);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00", year, month, day);
        draws.push_back(Json::object({{"DrawNumber", n},
                                      {"DrawDate", date},
                                      {"PrimaryNumbers", {1 + (n - 1500) / 20, 30, 31, 32, 33, 34, 35}},
                                      {"SecondaryNumbers", {1 + (n - 1500) % 20}}}));
    }
    return Json::object({{"Draws", draws}}).dump();
}

TEST_F(HistoryFileCommands, BackfillAppendsTheMissingDrawsQuietlyWhenNotOnATerminal) {
    test::LocalHttpServer server;
    const std::string path = "/sales/vmax/web/data/lotto/results/search/drawrange";
    server.answer_in_turn("POST", path, {test::json_answer(powerball_draws(1590, 1596))});
    const std::string environment = "BALLVANE_RESULTS_API_URL=" + server.url();
    const auto result = cli("backfill --game Powerball --to 1596", environment);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Powerball: 7 draws added of 7 missing from draws 1144 to 1596 (1 of 1 batch).\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(history_json()["draws"].size(), 446u + 7u);

    server.answer("POST", path, test::json_answer("[]"));
    const auto refused = cli("backfill --game Powerball --to 1598 --json", environment);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(Json::parse(refused.out)["added"], 0);
    EXPECT_EQ(refused.err, "The results service's answer for draws 1597 to 1598 has no \"Draws\" list.\n");
    // Far past anything the game can have reached, and past what a number can hold.
    const auto overflow =
        cli("backfill --game Powerball --from 9223372036854775800 --to 9223372036854775807", environment);
    EXPECT_EQ(overflow.exit_code, 1);
    EXPECT_NE(
        overflow.err.find("Draw 9223372036854775807 is far beyond the draws Powerball can have reached"),
        std::string::npos)
        << overflow.err;
    EXPECT_EQ(cli("backfill --game Powerball --to 99999999999999999999", environment).exit_code, 2);
    EXPECT_EQ(cli("backfill --game Powerball --from 10 --to 5").exit_code, 2);
}

// An import file that skips draws leaves holes: --verify names them and fails, a backfill
// fills exactly those in their places, and the ledger is whole again.
TEST_F(HistoryFileCommands, HolesLeftByAnImportAreListedThenFilledInPlace) {
    test::write_text_file(app() / "skips.csv",
                          "1591,2026-11-12,1 2 3 4 5 6 7,8\n"
                          "1594,2026-12-03,2 3 4 5 6 7 8,9\n");
    ASSERT_EQ(cli("import --game Powerball '" + (app() / "skips.csv").string() + "'").exit_code, 0);

    const auto holes = cli("history --game Powerball --verify");
    EXPECT_EQ(holes.exit_code, 1);
    EXPECT_EQ(holes.out,
              "Powerball: 448 rows, draws 1144 to 1594; the history has faults.\n"
              "  gap: draw 1590 is missing\n"
              "  gap: draws 1592 to 1593 are missing (2 draws)\n");

    test::LocalHttpServer server;
    const std::string path = "/sales/vmax/web/data/lotto/results/search/drawrange";
    server.answer("POST", path, test::json_answer(powerball_draws(1590, 1593)));
    const auto filled =
        cli("backfill --game Powerball --to 1594", "BALLVANE_RESULTS_API_URL=" + server.url());
    ASSERT_EQ(filled.exit_code, 0) << filled.err;
    EXPECT_EQ(filled.out, "Powerball: 3 draws added of 3 missing from draws 1144 to 1594 (1 of 1 batch).\n");
    ASSERT_EQ(server.requests(path).size(), 1u);
    EXPECT_EQ(Json::parse(server.requests(path)[0].body)["MinDrawNo"], 1590);

    EXPECT_EQ(cli("history --game Powerball --verify").exit_code, 0);
    const auto listed = cli("history --game Powerball --draws --last 5");
    EXPECT_EQ(listed.out.substr(0, 4), "1590");
    const Json tail = Json::parse(cli("history --game Powerball --draws --from 1590 --to 1594 --json").out);
    std::vector<std::int64_t> numbers;
    for (const auto& draw : tail["draws"])
        numbers.push_back(draw["draw_number"].get<std::int64_t>());
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1590, 1591, 1592, 1593, 1594}));
    EXPECT_EQ(tail["draws"][1]["main_numbers"], Json::parse("[1, 2, 3, 4, 5, 6, 7]"));
    EXPECT_EQ(tail["draws"][1]["bonus_numbers"], Json::parse("[8]"));
    EXPECT_EQ(cli("history --game Powerball --draws --verify").exit_code, 2);
}

// A service answer that leaves a draw out stops the backfill before it, keeps what came
// before, and a rerun starts at the draw left out.
TEST_F(HistoryFileCommands, ABackfillStopsAtADrawTheAnswerLeavesOut) {
    test::LocalHttpServer server;
    const std::string path = "/sales/vmax/web/data/lotto/results/search/drawrange";
    Json answer = Json::parse(powerball_draws(1590, 1596));
    answer["Draws"].erase(3);  // 1593
    server.answer_in_turn("POST", path,
                          {test::json_answer(answer.dump()), test::json_answer(powerball_draws(1593, 1596))});
    const std::string environment = "BALLVANE_RESULTS_API_URL=" + server.url();
    const auto stopped = cli("backfill --game Powerball --to 1596", environment);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_NE(stopped.err.find("draw 1593 is missing from the service's answer; stopped there"),
              std::string::npos)
        << stopped.err;
    EXPECT_EQ(history_json()["draws"].size(), 446u + 3u);
    const auto rerun = cli("backfill --game Powerball --to 1596", environment);
    EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
    EXPECT_EQ(Json::parse(server.requests(path).back().body)["MinDrawNo"], 1593);
    EXPECT_EQ(cli("history --game Powerball --verify").exit_code, 0);
}

// Each shipped workbook is a whole ledger of its game's draws.
TEST(ShippedWorkbooks, PassTheLedgerCheck) {
    test::CliSandbox sandbox({"data"});
    for (const char* game : {"Saturday Lotto", "Weekday Windfall", "Oz Lotto", "Powerball", "Set for Life"}) {
        const auto result = sandbox.run(std::string("history --game '") + game + "' --verify --json");
        EXPECT_EQ(result.exit_code, 0) << game << ": " << result.out;
        EXPECT_EQ(Json::parse(result.out)["missing"], 0) << game;
    }
}

}  // namespace
}  // namespace bv
