// import and backfill: the two verbs that add draws to a game's workbook.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

class HistoryFileCommands : public testing::Test {
protected:
    static void SetUpTestSuite() { sandbox_ = std::make_unique<test::CliSandbox>(); }
    static void TearDownTestSuite() { sandbox_.reset(); }
    // Every test starts from the shipped Powerball workbook (draws 1144 to 1589).
    void SetUp() override {
        sandbox_->reset();
        fs::create_directories(app() / "data");
        fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / "Powerball.xlsx", app() / "data" / "Powerball.xlsx");
    }

    static fs::path app() { return sandbox_->app(); }
    static test::ProcessResult cli(const std::string& args, const std::string& environment = {}) {
        return sandbox_->run(args, environment);
    }
    static Json history_json() {
        const auto result = cli("history --game Powerball --json");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return Json::parse(result.out);
    }

    static std::unique_ptr<test::CliSandbox> sandbox_;
};

std::unique_ptr<test::CliSandbox> HistoryFileCommands::sandbox_;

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
              Json::parse(R"([{"line": 4, "reason": "expected 7 main numbers, found 6"}])"));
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
    EXPECT_NE(again.out.find("  rejected, line 4: expected 7 main numbers, found 6\n"), std::string::npos);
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
    EXPECT_NE(listed.out.find("  rejected, line 22: expected 7 main numbers, found 3\n"
                              "  ... and 5 more rejected rows (--json lists them all)\n"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("line 23:"), std::string::npos) << listed.out;
    EXPECT_EQ(Json::parse(cli("import --game Powerball " + file + " --json").out)["rejected"].size(), 25u);
}

std::string powerball_draws(int from, int to) {
    Json draws = Json::array();
    for (int n = from; n <= to; ++n) {
        draws.push_back(Json::object({{"DrawNumber", n},
                                      {"DrawDate", "2026-11-05T00:00:00"},
                                      {"PrimaryNumbers", {1 + (n - 1500) / 20, 30, 31, 32, 33, 34, 35}},
                                      {"SecondaryNumbers", {1 + (n - 1500) % 20}}}));
    }
    return Json::object({{"Draws", draws}}).dump();
}

TEST_F(HistoryFileCommands, BackfillAppendsTheMissingDrawsQuietlyWhenNotOnATerminal) {
    test::LocalHttpServer server;
    const std::string path = "/sales/vmax/web/data/lotto/results/search/drawrange";
    server.answer_in_turn(
        "POST", path,
        {test::json_answer(powerball_draws(1590, 1639)), test::json_answer(powerball_draws(1640, 1645))});
    const std::string environment = "BALLVANE_RESULTS_API_URL=" + server.url();
    const auto result = cli("backfill --game Powerball --to 1645", environment);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Powerball: 56 draws added from draws 1590 to 1645 (2 of 2 batches).\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(history_json()["draws"].size(), 446u + 56u);

    server.answer("POST", path, test::json_answer("[]"));
    const auto refused = cli("backfill --game Powerball --to 1650 --json", environment);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(Json::parse(refused.out)["added"], 0);
    EXPECT_EQ(refused.err, "The results service's answer for draws 1646 to 1650 has no \"Draws\" list.\n");
    EXPECT_EQ(cli("backfill --game Powerball --from 10 --to 5").exit_code, 2);
}

}  // namespace
}  // namespace bv
