#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/json_document.h"
#include "official_site.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::html_answer;
using test::json_answer;

// A private copy of ballvane-cli, so that its own folder (the runtime root) is a temporary
// one, pointed at the local server by the host settings.
class OfficialCommand : public ::testing::Test {
protected:
    test::TempDir dir;
    test::OfficialSite site;

    OfficialCommand() {
        fs::create_directories(dir.path() / "app" / "data");
        fs::copy_file(fs::path(BV_BIN_DIR) / "ballvane-cli", dir.path() / "app" / "ballvane-cli");
        site.serve_powerball_pages();
        site.server.answer("POST", test::API_PATH, json_answer(R"({"Success": true, "DrawResults": [{
            "DrawNumber": 1590, "DrawDate": "2026-11-05T00:00:00",
            "PrimaryNumbers": [2, 4, 6, 8, 10, 12, 14], "SecondaryNumbers": [19]}]})"));
    }

    test::ProcessResult cli(const std::string& args) {
        return test::run_process("BALLVANE_DATA_DIR='" + (dir.path() / "user").string() +
                                 "' BALLVANE_SITE_URL='" + site.server.url() +
                                 "' BALLVANE_RESULTS_API_URL='" + site.server.url() +
                                 "' BALLVANE_HTTP_TIMEOUT_MS=2000 '" +
                                 (dir.path() / "app" / "ballvane-cli").string() + "' official " + args);
    }
};

TEST_F(OfficialCommand, PrintsTheSnapshotLines) {
    auto result = cli("--game Powerball");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(
        result.out,
        "Headline: Powerball\n"
        "Public offer: Standard - $1.20\n"
        "Schedule: Draw closes at 7:30pm AEST every Thursday.\n"
        "Numbers: In each game panel, choose 7 numbers from 1 to 35, then pick 1 Powerball number from 1 to "
        "20.\n"
        "Prize rule: To win Division 1 you need all 7 winning numbers and the Powerball.\n"
        "Latest numbers: 02 04 06 08 10 12 14 19\n"
        "Results page: Latest Powerball results and dividends.\n");
}

TEST_F(OfficialCommand, JsonIsTheWholeRecordInItsKeyOrder) {
    auto result = cli("--game Powerball --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Json record = Json::parse(result.out);
    EXPECT_EQ(record.begin().key(), "game");
    EXPECT_EQ(record["latest_result"]["draw_number"], 1590);
    EXPECT_EQ((--record.end()).key(), "notes");
    EXPECT_FALSE(record.contains("workbook_synced"));
}

TEST_F(OfficialCommand, PersistAppendsToTheWorkbookOfTheRuntimeRoot) {
    fs::copy_file(fs::path(BV_BIN_DIR) / "data" / "Powerball.xlsx",
                  dir.path() / "app" / "data" / "Powerball.xlsx");
    auto result = cli("--game Powerball --persist --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Json::parse(result.out)["workbook_synced"], true);
    EXPECT_EQ(Json::parse(cli("--game Powerball --persist --json").out)["workbook_synced"], false);
}

TEST_F(OfficialCommand, PersistChecksTheSavedVaultLinesOnceAgainstTheLatestDraw) {
    const Json line = {{"id", "aaaaaaaaaaaa"},
                       {"game", "Powerball"},
                       {"name", "Mine"},
                       {"numbers", {2, 4, 6, 9, 11, 13, 15}},
                       {"bonus_label", "Powerball"},
                       {"bonus_numbers", {19}},
                       {"created_at", "2026-11-01T10:00:00"}};
    write_json_document(dir.path() / "app" / "line_vault.json",
                        {{"saved_lines", Json::array({line})}, {"tracked_results", Json::array()}});
    ASSERT_EQ(cli("--game Powerball --persist").exit_code, 0);
    ASSERT_EQ(cli("--game Powerball --persist").exit_code, 0);
    const fs::path exported = dir.path() / "exported.json";
    ASSERT_EQ(test::run_process("'" + (dir.path() / "app" / "ballvane-cli").string() + "' vault --export '" +
                                exported.string() + "'")
                  .exit_code,
              0);
    const Json vault = read_json_document(exported).value_or(Json());
    ASSERT_EQ(vault["tracked_results"].size(), 1u) << vault.dump();
    EXPECT_EQ(vault["tracked_results"][0]["main_hits"], 3);
    EXPECT_EQ(vault["tracked_results"][0]["bonus_hit"], true);
}

TEST_F(OfficialCommand, AFailedFetchPrintsTheRecordAndExitsOneAndAnUnknownGameIsAUsageError) {
    site.server.answer("POST", test::API_PATH, html_answer("x", 500));
    auto failed = cli("--game 'Oz Lotto'");
    EXPECT_EQ(failed.exit_code, 1) << failed.err;
    EXPECT_NE(failed.err.find("No official data arrived for Oz Lotto"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out.rfind("Headline: Oz Lotto official pages loaded\n"
                               "Public offer: not exposed in static page markup\n"
                               "Status: error\nNotes: ",
                               0),
              0u)
        << failed.out;
    EXPECT_NE(failed.out.find("; latest results failed: HTTP error 500"), std::string::npos);
    EXPECT_EQ(cli("--game Keno").exit_code, 2);
    EXPECT_EQ(cli("--bogus").exit_code, 2);
}

}  // namespace
}  // namespace bv
