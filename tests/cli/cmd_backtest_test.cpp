/*
 * Runs the backtest verb as a process of its own and checks its text, its JSON, its exit codes and
 * what it leaves on disk. Each test hands an argument string to cli(), which puts the verb in
 * front and passes it to the sandbox, then reads exit_code, out and err from the result. Two tests
 * hash the workspace before and after the run, so a file that was added, removed or changed shows
 * as a difference between two maps. Dividends come from a local HTTP server whose address reaches
 * the program through its environment.
 */
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

using Hashes = std::map<std::string, std::string>;

std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The buffer has room for the largest digest OpenSSL knows; the call stores the real length in
    // size, 32 bytes for SHA-256, so the text comes to 64 characters.
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High four bits first, then the low four: a byte of 0xA7 becomes "a7".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// Every file under the folders, by path, with the SHA-256 of its bytes. Lock files are
// left out: every verb's start-up recovery opens the workspace's restore lock, and an
// empty lock file is no document.
Hashes hash_tree(std::initializer_list<fs::path> roots) {
    Hashes hashes;
    for (const auto& root : roots) {
        // A root that does not exist counts as empty, because the recursive iterator would throw
        // on it.
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Only regular files get an entry, so a new empty folder does not change the map.
            if (entry.is_regular_file() && entry.path().extension() != ".lock")
                hashes[entry.path().string()] = sha256(test::read_text_file(entry.path()));
        }
    }
    return hashes;
}

class BacktestCommand : public test::CliSuite<BacktestCommand> {
public:
    static std::vector<std::string> shipped_files() { return {"data"}; }

protected:
    static test::ProcessResult cli(const std::string& args, const std::string& environment = {}) {
        return sandbox().run("backtest " + args, environment);
    }
    // Both the program's folder and the user folder are hashed, so a write to either one is
    // noticed.
    static Hashes workspace_hashes() { return hash_tree({sandbox().app(), sandbox().user_dir()}); }
};

TEST_F(BacktestCommand, TextShowsEveryDivisionWithItsVerdictAndTheTotals) {
    const auto result = cli("--game 'Set for Life' --draws 30 --lines 4 --systems 2 --seed 5");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Backtest of Set for Life: 30 draws (draws "), std::string::npos) << result.out;
    // No --system-size is given, so the 8 here is the default size for this game.
    EXPECT_NE(result.out.find("4 lines and 2 System 8 games a draw, seed 5\n"), std::string::npos);
    // The leading newline ties each row to the start of a line, so the division number cannot
    // match inside another figure.
    for (const char* row : {"\n1   7 winning numbers ", "\n8   3 winning numbers + 1 or 2 supplementaries "})
        EXPECT_NE(result.out.find(row), std::string::npos) << row;
    // 30 draws of 4 lines and 2 systems of C(8, 7) = 8 lines: 180 games, 600 lines at $1.20.
    EXPECT_NE(result.out.find("Games played: 180 (600 lines), cost $720.00\n"), std::string::npos);
    // Without --dividends the run has no prize amounts to add up, and the text must say so instead
    // of printing a sum.
    EXPECT_NE(result.out.find("Winnings: not known"), std::string::npos);
    // Redirected, stderr carries no progress line.
    EXPECT_EQ(result.err, "");
}

TEST_F(BacktestCommand, JsonHasExactlyTheReportKeysAndRepeatsWithTheSeed) {
    const auto first = cli("--game Powerball --draws 40 --lines 6 --seed 77 --json");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const Json document = parse_json_text(first.out).value_or(Json());
    std::vector<std::string> keys;
    for (const auto& item : document.items())
        keys.push_back(item.key());
    // The vector comparison pins the order of the keys as well as their names. The order is not
    // alphabetical, so Json has to keep keys as they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "draws", "lines_played", "cost", "divisions"}));
    EXPECT_EQ(document["draws"], 40);
    // 40 draws of 6 lines make 240; nothing is added for systems, since none were asked for.
    EXPECT_EQ(document["lines_played"], 240);
    ASSERT_EQ(document["divisions"].size(), 9u);
    std::vector<std::string> row_keys;
    // Index 8 is the ninth and last division.
    for (const auto& item : document["divisions"][8].items())
        row_keys.push_back(item.key());
    EXPECT_EQ(row_keys, (std::vector<std::string>{"division", "description", "expected", "low", "high",
                                                  "picks", "control", "verdict"}));
    EXPECT_EQ(document["divisions"][8]["description"], "2 winning numbers + Powerball");
    // The whole output must repeat byte for byte under one seed, so nothing that changes between
    // runs, such as a time stamp, may enter the report.
    EXPECT_EQ(cli("--game Powerball --draws 40 --lines 6 --seed 77 --json").out, first.out);
}

TEST_F(BacktestCommand, BadChoicesAreUsageErrors) {
    // A zero system size is a usage error here with exit 2, while the generate verb takes the same
    // value through parsing and stops with exit 1.
    for (const char* args : {"--lines 1", "--systems 2 --system-size 0", "--draws 0", "--draws many",
                             "--seed -1", "--lines 0", "--game Keno", "--frobnicate"}) {
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, 2) << args;
        EXPECT_EQ(result.out, "") << args;
        EXPECT_NE(result.err, "") << args;
    }
}

// One draw in the shape the results service uses. Calls differ only in DrawNumber; date, numbers
// and dividends are the same for each.
Json service_draw(std::int64_t number) {
    Json dividends = Json::array();
    for (int division = 1; division <= 9; ++division) {
        // The dividend falls with the division, so amounts differ: division 1 pays 1000, division
        // 4 pays 250.
        dividends.push_back(Json::object(
            {{"Division", division}, {"BlocNumberOfWinners", 10}, {"BlocDividend", 1000.0 / division}}));
    }
    return Json::object({{"DrawNumber", number},
                         {"DrawDate", "2026-11-05T00:00:00"},
                         {"PrimaryNumbers", {1, 2, 3, 4, 5, 6, 7}},
                         {"SecondaryNumbers", {8}},
                         {"Dividends", dividends}});
}

// The backtest reads the workbook and the learning weights and fetches dividends, and
// leaves every workspace file as it was, byte for byte, and adds none.
TEST_F(BacktestCommand, WritesNothingInTheWorkspace) {
    // The generate run comes first to fill the workspace: it leaves a run log and a vault for the
    // backtest to spare.
    ASSERT_EQ(sandbox().run("generate --game Powerball --save-to-vault").exit_code, 0);
    test::write_text_file(sandbox().app() / "learning.json", R"({"weights": {"7": 40, "12": -3}})");
    const Hashes before = workspace_hashes();
    // Proves the files were there and hashed before the run; otherwise "unchanged" could hold just
    // because they were absent.
    for (const char* name :
         {"auto_history.json", "line_vault.sqlite3", "learning.json", "data/Powerball.xlsx"})
        ASSERT_TRUE(before.count((sandbox().app() / name).string())) << name;

    test::LocalHttpServer server;
    Json draws = Json::array();
    // Ten draws, 1580 to 1589, to match the --draws 10 of the run below.
    for (std::int64_t n = 1580; n <= 1589; ++n)
        draws.push_back(service_draw(n));
    server.answer("POST", "/sales/vmax/web/data/lotto/results/search/drawrange",
                  test::json_answer(Json::object({{"Draws", draws}}).dump()));
    const auto result = cli("--game Powerball --draws 10 --lines 4 --systems 2 --dividends --json",
                            "BALLVANE_RESULTS_API_URL=" + server.url());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = parse_json_text(result.out).value_or(Json());
    EXPECT_TRUE(document.contains("winnings")) << result.out;
    EXPECT_TRUE(document.contains("return"));
    // One range request has to cover all ten draws, not one request per draw.
    EXPECT_EQ(server.requests().size(), 1u);
    // A second run, for another game and without dividends, goes before the comparison so that one
    // check covers both.
    ASSERT_EQ(cli("--game 'Oz Lotto' --draws 20 --lines 2").exit_code, 0);
    EXPECT_EQ(workspace_hashes(), before);
}

TEST_F(BacktestCommand, AFreshWorkspaceGetsNoSeededWorkbook) {
    const Hashes before = workspace_hashes();
    const auto result = cli("--game 'Saturday Lotto' --draws 5");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(workspace_hashes(), before);
    // The hashes hold files only, so an empty data folder would pass the comparison above; this
    // line catches it.
    EXPECT_FALSE(fs::exists(sandbox().user_dir() / "data"));
}

}  // namespace
}  // namespace bv
