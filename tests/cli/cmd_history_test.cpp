#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Each test runs a private copy of ballvane-cli in its own temporary folder, which is
// the runtime root; no workbook lies beside it unless the test writes one.
class HistoryCommand : public test::CliSuite<HistoryCommand> {
protected:
    static test::ProcessResult cli(const std::string& args) { return sandbox().run("history " + args); }

    // Thirteen Saturday Lotto draws as another program writes them: the oldest holds
    // 1..6, every later one 10..15, so 1..6 fall out of the twelve-draw overdue window.
    static void write_saturday_workbook() {
        fs::create_directories(app() / "data");
        const auto script = app() / "make_workbook.py";
        test::write_text_file(script,
                              "import sys, openpyxl\n"
                              "wb = openpyxl.Workbook()\n"
                              "ws = wb.active\n"
                              "ws.append(['Draw#', 'Date', 'Winning Numbers', 'Supplementary'])\n"
                              "ws.append([4500, 'Sat, 1 Mar 2025', '1,2,3,4,5,6', '7,8'])\n"
                              "for i in range(12):\n"
                              "    ws.append([4501 + i, 'Sat, 8 Mar 2025', '10,11,12,13,14,15', '16,17'])\n"
                              "wb.save(sys.argv[1])\n");
        const auto made = test::run_process(std::string(BV_PYTHON3) + " '" + script.string() + "' '" +
                                            (app() / "data" / "Saturday.xlsx").string() + "'");
        ASSERT_EQ(made.exit_code, 0) << made.err;
    }
};

TEST_F(HistoryCommand, JsonGivesTheHistoryWithHotColdAndOverdue) {
    write_saturday_workbook();
    const auto result = cli("--json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = Json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "file", "status", "draws", "history_numbers", "hot",
                                              "cold", "overdue"}));
    EXPECT_EQ(document["game"], "Saturday Lotto");
    EXPECT_EQ(fs::path(document["file"].get<std::string>()), app() / "data" / "Saturday.xlsx");
    EXPECT_EQ(document["status"], "");
    ASSERT_EQ(document["draws"].size(), 13u);
    EXPECT_EQ(document["draws"][0], Json::parse("[1,2,3,4,5,6]"));
    EXPECT_EQ(document["history_numbers"].size(), 78u);
    EXPECT_EQ(document["hot"], Json::parse("[10,11,12,13,14]"));
    EXPECT_EQ(document["cold"], Json::parse("[1,2,3,4,5]"));
    ASSERT_EQ(document["overdue"].size(), 39u);
    EXPECT_EQ(document["overdue"][0], 1);
}

TEST_F(HistoryCommand, TextShowsTheFallbackWhenTheGameHasNoWorkbook) {
    const auto result = cli("--game Powerball");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Game: Powerball\n"
              "Workbook: " +
                  (app() / "data" / "Powerball.xlsx").string() +
                  "\n"
                  "Status: No data file found for Powerball. Using fallback numbers.\n"
                  "Draws: 0\n"
                  "History numbers: 35\n"
                  "Hot: 01 02 03 04 05\n"
                  "Cold: 01 02 03 04 05\n"
                  "Overdue: none\n");
}

TEST_F(HistoryCommand, UnknownGameOrOptionIsAUsageError) {
    for (const char* args : {"--game 'Lucky Lotto'", "--draws 3", "--game"}) {
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, 2) << args;
        EXPECT_EQ(result.out, "") << args;
        EXPECT_NE(result.err, "") << args;
    }
}

}  // namespace
}  // namespace bv
