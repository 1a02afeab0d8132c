/*
 * Runs the command line program's watch command against a local HTTP server and checks its output,
 * its exit code and the desktop notification it sends. Before each test body the fixture queues
 * one draw answer for each of five games and writes a vault with one saved Powerball line that
 * matches the queued draw, so a single look finds a win. The hosts() text carries the environment
 * that points the program at that server. The answers are handed out in turn, so a test that looks
 * a second time has to queue them again first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::json_answer;

const std::string API_PATH = "/sales/vmax/web/data/lotto/latestresults";

// The number lists and the dividends are spliced in as raw JSON and must be valid JSON text
// themselves, such as "[7, 8]"; only the date is put in quotes here.
std::string draw_json(int number, const char* date, const char* primary, const char* secondary,
                      const char* dividends = "[]") {
    return std::string(R"({"Success": true, "DrawResults": [{"DrawNumber": )") + std::to_string(number) +
           R"(, "DrawDate": ")" + date + R"(", "PrimaryNumbers": )" + primary + R"(, "SecondaryNumbers": )" +
           secondary + R"(, "Dividends": )" + dividends + "}]}";
}

// Every shipped workbook ends in October 2026, so each game's results are due whenever
// the test runs; the service answers the games in their order with the draw after each
// workbook's last, and the saved Powerball line holds all of draw 1590.
class WatchCommand : public ::testing::Test {
protected:
    test::CliSandbox cli{{"data"}};
    test::LocalHttpServer server;

    // The saved line holds the seven numbers and the bonus 11 of queued draw 1590, so it wins
    // Division 1, and it was created on 1 November, before that draw of 5 November.
    WatchCommand() {
        serve_draws();
        const Json line = {{"id", "aaaaaaaaaaaa"},
                           {"game", "Powerball"},
                           {"name", "Jackpot set"},
                           {"numbers", {3, 5, 7, 14, 27, 31, 34}},
                           {"bonus_label", "Powerball"},
                           {"bonus_numbers", {11}},
                           {"created_at", "2026-11-01T10:00:00"}};
        write_json_document(cli.app() / "line_vault.json",
                            {{"saved_lines", Json::array({line})}, {"tracked_results", Json::array()}});
    }

    // Each look asks for the games in their order, one answer a game.
    void serve_draws() {
        // The answers carry no game name, so their position alone ties them to a game: the fourth
        // is Powerball's. It is also the only one with dividends, from which the prize in the
        // tests comes.
        server.answer_in_turn(
            "POST", API_PATH,
            {json_answer(draw_json(4724, "2026-10-31T00:00:00", "[1, 2, 3, 4, 5, 6]", "[7, 8]")),
             json_answer(draw_json(4776, "2026-11-02T00:00:00", "[1, 2, 3, 4, 5, 6]", "[7, 8]")),
             json_answer(draw_json(1707, "2026-11-03T00:00:00", "[1, 2, 3, 4, 5, 6, 7]", "[8, 9, 10]")),
             json_answer(
                 draw_json(1590, "2026-11-05T00:00:00", "[3, 5, 7, 14, 27, 31, 34]", "[11]",
                           R"([{"Division": 1, "BlocNumberOfWinners": 1, "BlocDividend": 4000000.0}])")),
             json_answer(draw_json(4104, "2026-10-31T00:00:00", "[1, 2, 3, 4, 5, 6, 7]", "[8, 9]"))});
    }

    // The bus address at the end is set to nothing, so a run with these settings finds no session
    // bus and cannot reach the desktop of whoever runs the tests.
    std::string hosts() const {
        return "BALLVANE_SITE_URL='" + server.url() + "' BALLVANE_RESULTS_API_URL='" + server.url() +
               "' BALLVANE_HTTP_TIMEOUT_MS=2000 DBUS_SESSION_BUS_ADDRESS=";
    }
};

TEST_F(WatchCommand, TellsAWinOnceWithItsDivisionAndPrize) {
    const auto first = cli.run("watch --once --json", hosts());
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const Json hits = Json::parse(first.out).at("hits");
    ASSERT_EQ(hits.size(), 1u) << first.out;
    EXPECT_EQ(hits[0], Json::parse(R"({"game": "Powerball", "draw_number": 1590, "line_name": "Jackpot set",
        "division": 1, "prize": 4000000.0, "prize_text": "Division 1 - $4,000,000.00"})"));
    EXPECT_EQ(server.requests(API_PATH).size(), 5u) << "every game was due";

    // The first look took five answers, so the same five are queued again. The second look then
    // sees the same winning draw, and its silence shows that the first process left a record of
    // the hit, not that there was no result.
    serve_draws();
    const auto again = cli.run("watch --once", hosts());
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out, "") << "the same hit is never told twice";
}

TEST_F(WatchCommand, PrintsTheWinLineAndSaysWhyNoNotificationWentWithoutABus) {
    // A notification that cannot be sent is no failure of the command: the win still goes to
    // standard output, the reason to standard error, and the exit code stays 0.
    const auto result = cli.run("watch --once --notify", hosts());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Division 1 on Powerball draw 1590: Jackpot set, $4,000,000.00\n");
    EXPECT_NE(result.err.find("desktop notification not sent: no session bus"), std::string::npos)
        << result.err;
}

TEST_F(WatchCommand, AFailedFetchExitsOneAndNamesTheGame) {
    server.answer("POST", API_PATH, json_answer("{}", 500));
    const auto result = cli.run("watch --once --json", hosts());
    EXPECT_EQ(result.exit_code, 1);
    // Even when fetching fails the output stays valid JSON with an empty list of hits, so a script
    // can parse it, while the reason goes to standard error.
    EXPECT_EQ(Json::parse(result.out).at("hits"), Json::array());
    EXPECT_NE(result.err.find("Powerball: fetch failed: "), std::string::npos) << result.err;
    // A wrong option exits with 2, so a caller can tell it from a failed fetch, which exits with
    // 1.
    EXPECT_EQ(cli.run("watch --bogus").exit_code, 2);
}

TEST_F(WatchCommand, NotifiesTheSessionsNotificationServiceOfAWin) {
    const fs::path received = cli.user_dir() / "notifications.jsonl";
    fs::create_directories(cli.user_dir());
    const std::string helper = std::string(BV_SOURCE_DIR) + "/tests/support/with_notification_service.sh";
    // dbus-run-session starts a private bus for this command and sets its address, so hosts()
    // cannot be used here: it would blank that address again. The other settings are therefore
    // spelled out.
    const auto result = test::run_process(
        "dbus-run-session -- bash '" + helper + "' '" + received.string() + "' env BALLVANE_DATA_DIR='" +
        cli.user_dir().string() + "' BALLVANE_SITE_URL='" + server.url() + "' BALLVANE_RESULTS_API_URL='" +
        server.url() + "' '" + (cli.app() / "ballvane-cli").string() + "' watch --once --notify");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::ifstream in(received);
    std::vector<Json> notes;
    // The file holds one JSON document a line; a line that does not parse throws and fails the
    // test.
    for (std::string line; std::getline(in, line);)
        notes.push_back(Json::parse(line));
    ASSERT_EQ(notes.size(), 1u) << result.err;
    EXPECT_EQ(notes[0]["summary"], "Ballvane: a saved line won");
    EXPECT_EQ(notes[0]["body"], "Division 1 on Powerball draw 1590: Jackpot set, $4,000,000.00");
}

}  // namespace
}  // namespace bv
