#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/game_rules.h"
#include "history/excel_loader.h"
#include "official/official_record.h"
#include "official_site.h"
#include "support/official_records.h"
#include "workflows/fetch_official.h"

namespace bv {
namespace {

using test::html_answer;
using test::json_answer;

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// A draw that no seed workbook holds.
const char* UNSEEN_DRAW = R"({"Success": true, "DrawResults": [{"DrawNumber": 99999,
    "DrawDate": "2031-05-01T00:00:00", "PrimaryNumbers": [1, 2, 3, 4, 5, 6, 8], "SecondaryNumbers": [20]}]})";

class FetchAndPersist : public ::testing::Test {
protected:
    test::ScopedWorkspace workspace;
    test::OfficialSite site;
    std::filesystem::path workbook = workspace.root() / "data" / game_data_file("Powerball");

    FetchAndPersist() {
        site.serve_powerball_pages();
        std::filesystem::create_directories(workbook.parent_path());
    }
    void use_seed_workbook() {
        std::filesystem::copy_file(std::filesystem::path(BV_BIN_DIR) / "data" / game_data_file("Powerball"),
                                   workbook);
    }
};

TEST_F(FetchAndPersist, AppendsTheNewDrawOnceAndSaysSo) {
    use_seed_workbook();
    site.server.answer("POST", test::API_PATH, json_answer(UNSEEN_DRAW));
    const Json first = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball", site.sources,
                                                               default_http_client()));
    EXPECT_EQ(first["workbook_synced"], true);
    EXPECT_EQ(keys_of(first).back(), "workbook_synced");
    EXPECT_EQ(first["status"], "ok");
    EXPECT_EQ(first["notes"], "");

    const Json again = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball", site.sources,
                                                               default_http_client()));
    EXPECT_EQ(again["workbook_synced"], false);
    EXPECT_EQ(again["notes"], "");
}

TEST_F(FetchAndPersist, ARecordWithoutLatestResultIsNotAppended) {
    use_seed_workbook();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    site.server.answer("POST", test::API_PATH, html_answer("down", 500));
    auto before = std::filesystem::last_write_time(workbook);
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_EQ(record["notes"].get<std::string>().rfind("latest results failed: company 2: HTTP error 500", 0),
              0u);
    EXPECT_EQ(std::filesystem::last_write_time(workbook), before);
}

// Such draws were once appended and then read back as real history, for good.
TEST_F(FetchAndPersist, ADrawThatBreaksTheGameRulesNeverReachesTheWorkbook) {
    use_seed_workbook();
    const Numbers before = load_structured_draws(workbook).back();
    site.server.answer("POST", test::API_PATH, json_answer(R"({"Success": true, "DrawResults": [{
        "DrawNumber": -7, "DrawDate": "2031-05-01T00:00:00", "PrimaryNumbers": [0, 99, -3, 1, 1, 1, 1],
        "SecondaryNumbers": [20]}]})"));
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_FALSE(record.contains("latest_result"));
    EXPECT_EQ(record["notes"], "latest result rejected: main number 0 is outside 1 to 35");
    EXPECT_EQ(load_structured_draws(workbook).back(), before);
}

TEST_F(FetchAndPersist, AFailedAppendBecomesANoteAndLeavesTheStatus) {
    test::write_text_file(workbook, "this is no workbook");
    site.server.answer("POST", test::API_PATH, json_answer(UNSEEN_DRAW));
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_EQ(record["status"], "ok");
    EXPECT_EQ(record["notes"].get<std::string>().rfind("workbook sync failed: ", 0), 0u) << record["notes"];

    site.server.answer("GET", "/powerball/how-to-play", html_answer("x", 500));
    const Json partial = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                 site.sources, default_http_client()));
    EXPECT_EQ(partial["status"], "partial");
    EXPECT_EQ(partial["notes"].get<std::string>().rfind(
                  "how_to_play_url failed: HTTP error 500: Internal Server Error; workbook sync failed: ", 0),
              0u)
        << partial["notes"];
}

TEST_F(FetchAndPersist, AFetchThatFailsWholeGivesTheErrorFormUnappended) {
    const Json record = to_json(
        fetch_and_persist_official_data(current_workspace(), "Keno", site.sources, default_http_client()));
    EXPECT_EQ(keys_of(record),
              (std::vector<std::string>{"game", "status", "headline", "notes", "play_url", "how_to_play_url",
                                        "results_url", "play_description", "results_description",
                                        "number_rules", "draw_schedule", "winning_summary", "offer_label",
                                        "page_timestamp", "latest_numbers"}));
    EXPECT_EQ(record["headline"], "Keno official data unavailable");
    EXPECT_EQ(record["notes"], "Unknown game: Keno");
    EXPECT_EQ(record["status"], "error");
}

TEST(OfficialSnapshotText, ListsTheNonEmptyFieldsInOrder) {
    OfficialGameData record =
        test::official_record_of(Json::parse(R"({"game": "Powerball", "headline": "Powerball $20 Million",
        "draw_schedule": "Draws close at 7:30pm", "number_rules": "Choose 7 numbers from 1 to 35",
        "winning_summary": "To win Division 1 ...", "offer_label": "Standard - AUD 1.35",
        "latest_numbers": [3, 12, 7], "results_description": "Latest results", "status": "ok", "notes": ""})"));
    EXPECT_EQ(official_snapshot_text(record),
              "Headline: Powerball $20 Million\n"
              "Public offer: Standard - AUD 1.35\n"
              "Schedule: Draws close at 7:30pm\n"
              "Numbers: Choose 7 numbers from 1 to 35\n"
              "Prize rule: To win Division 1 ...\n"
              "Latest numbers: 03 12 07\n"
              "Results page: Latest results");
}

TEST(OfficialSnapshotText, ShowsStatusAndNotesOfAFailureAndAlwaysTheOfferLine) {
    EXPECT_EQ(official_snapshot_text(build_official_data_error("Oz Lotto", "boom")),
              "Headline: Oz Lotto official data unavailable\n"
              "Public offer: not exposed in static page markup\n"
              "Status: error\n"
              "Notes: boom");
    EXPECT_EQ(official_snapshot_text(OfficialGameData{}), "Public offer: not exposed in static page markup");
    EXPECT_EQ(official_snapshot_text(test::official_record_of(
                  Json::parse(R"({"status": "partial", "headline": 5, "latest_numbers": "x"})"))),
              "Public offer: not exposed in static page markup\nStatus: partial");
}

}  // namespace
}  // namespace bv
