#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/clock.h"
#include "engine/game_rules.h"
#include "history/excel_loader.h"
#include "history/game_history.h"
#include "official/draw_range.h"
#include "official/official_record.h"
#include "official_site.h"
#include "support/fake_clock.h"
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

// The Powerball draw after the shipped workbook's last (1589 of 29 Oct 2026).
const char* UNSEEN_DRAW = R"({"Success": true, "DrawResults": [{"DrawNumber": 1590,
    "DrawDate": "2026-11-05T00:00:00", "PrimaryNumbers": [1, 2, 3, 4, 5, 6, 8], "SecondaryNumbers": [20]}]})";

const std::string RANGE_PATH{DRAW_RANGE_API_PATH};

// Powerball draw `number` as the services answer it, a week after the one before.
Json powerball_draw(std::int64_t number) {
    const auto day = days_from_civil(2026, 10, 29) + 7 * (number - 1589);
    int year = 0, month = 0, date = 0;
    civil_from_days(day, year, month, date);
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02dT00:00:00", year, month, date);
    const int x = static_cast<int>(number % 20);
    return Json::object({{"DrawNumber", number},
                         {"DrawDate", when},
                         {"PrimaryNumbers", {1 + x, 22, 23, 24, 25, 26, 27}},
                         {"SecondaryNumbers", {1 + x}}});
}

std::string range_body(std::int64_t from, std::int64_t to, std::int64_t left_out = 0) {
    Json draws = Json::array();
    for (std::int64_t n = from; n <= to; ++n) {
        if (n != left_out)
            draws.push_back(powerball_draw(n));
    }
    return Json::object({{"Draws", draws}}).dump();
}

std::string latest_body(std::int64_t number) {
    return Json::object({{"Success", true}, {"DrawResults", Json::array({powerball_draw(number)})}}).dump();
}

std::vector<std::int64_t> stored_numbers() {
    std::vector<std::int64_t> numbers;
    for (const auto& draw : load_game_draw_records(current_workspace(), "Powerball").draws)
        numbers.push_back(*draw.draw_number);
    return numbers;
}

class FetchAndPersist : public ::testing::Test {
protected:
    test::FakeClock clock{std::chrono::sys_days{std::chrono::year{2026} / 12 / 20}};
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

// The workbook ends at 1589 and the service's latest draw is 1593: the draws between are
// fetched first and all four written in order; when they cannot be had, 1593 waits, the
// record says why, and the next refresh catches up.
TEST_F(FetchAndPersist, ANewLatestDrawPastAGapIsWrittenOnlyWithTheDrawsBeforeIt) {
    use_seed_workbook();
    site.server.answer("POST", test::API_PATH, json_answer(latest_body(1593)));
    site.server.answer_in_turn("POST", RANGE_PATH,
                               {json_answer("down", 503), json_answer(range_body(1590, 1592, 1591)),
                                json_answer(range_body(1590, 1592))});
    for (const char* expected_note :
         {"3 draws missing before draw 1593; they will be fetched at the next refresh",
          "2 draws missing before draw 1593; they will be fetched at the next refresh"}) {
        const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                    site.sources, default_http_client()));
        EXPECT_EQ(record["workbook_synced"], false);
        EXPECT_EQ(record["history_note"], expected_note);
        EXPECT_NE(record["notes"].get<std::string>().find(expected_note), std::string::npos);
    }
    // The second answer left 1591 out: 1590 before it was kept, nothing after it.
    EXPECT_EQ(stored_numbers().back(), 1590);

    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const Json caught_up = to_json(fetch_and_persist_official_data(
        current_workspace(), "Powerball", site.sources, default_http_client(),
        [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(caught_up["workbook_synced"], true);
    EXPECT_FALSE(caught_up.contains("history_note"));
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}}));
    const auto numbers = stored_numbers();
    ASSERT_EQ(numbers.size(), 446u + 4u);
    EXPECT_EQ(std::vector<std::int64_t>(numbers.end() - 5, numbers.end()),
              (std::vector<std::int64_t>{1589, 1590, 1591, 1592, 1593}));
    const auto asked = site.server.requests(RANGE_PATH);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(Json::parse(asked.back().body)["MinDrawNo"], 1591);
}

// A latest draw number no game can have reached is refused before a single range request.
TEST_F(FetchAndPersist, AnImplausibleLatestDrawNumberIsNeitherWrittenNorChased) {
    use_seed_workbook();
    Json answer = Json::parse(latest_body(1593));
    answer["DrawResults"][0]["DrawNumber"] = 1000000000000000LL;
    site.server.answer("POST", test::API_PATH, json_answer(answer.dump()));
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_EQ(
        record["history_note"],
        "latest result draw 1000000000000000 was not written: it is far beyond the draws Powerball can have "
        "reached by 2026-11-26 (at most 1597)");
    EXPECT_TRUE(site.server.requests(RANGE_PATH).empty());
    EXPECT_EQ(stored_numbers().back(), 1589);
}

// The latest result names a stored draw with other numbers: the workbook keeps its own.
TEST_F(FetchAndPersist, ALatestResultThatContradictsAStoredDrawIsReportedNotWritten) {
    use_seed_workbook();
    Json answer = Json::parse(latest_body(1589));
    answer["DrawResults"][0]["DrawDate"] = "2026-10-29T00:00:00";
    site.server.answer("POST", test::API_PATH, json_answer(answer.dump()));
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_EQ(record["history_note"].get<std::string>().rfind(
                  "latest result conflicts with draw 1589 in the workbook: the workbook holds ", 0),
              0u)
        << record["history_note"];
}

TEST_F(FetchAndPersist, ARecordWithoutLatestResultIsNotAppended) {
    use_seed_workbook();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    site.server.answer("POST", test::API_PATH, html_answer("down", 500));
    auto before = std::filesystem::last_write_time(workbook);
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_EQ(record["notes"].get<std::string>().rfind("latest results failed: HTTP error 500", 0), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(workbook), before);
}

// Such draws were once appended and then read back as real history, for good.
TEST_F(FetchAndPersist, ADrawThatBreaksTheGameRulesNeverReachesTheWorkbook) {
    use_seed_workbook();
    const DrawRecord before = read_workbook_rows(workbook, "Powerball").back().draw;
    site.server.answer("POST", test::API_PATH, json_answer(R"({"Success": true, "DrawResults": [{
        "DrawNumber": -7, "DrawDate": "2031-05-01T00:00:00", "PrimaryNumbers": [0, 99, -3, 1, 1, 1, 1],
        "SecondaryNumbers": [20]}]})"));
    const Json record = to_json(fetch_and_persist_official_data(current_workspace(), "Powerball",
                                                                site.sources, default_http_client()));
    EXPECT_EQ(record["workbook_synced"], false);
    EXPECT_FALSE(record.contains("latest_result"));
    EXPECT_EQ(record["notes"], "latest result rejected: main number 0 is outside 1 to 35");
    EXPECT_EQ(read_workbook_rows(workbook, "Powerball").back().draw, before);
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
        "winning_summary": "To win Division 1 ...", "offer_label": "Standard - $1.35",
        "latest_numbers": [3, 12, 7], "results_description": "Latest results", "status": "ok", "notes": ""})"));
    EXPECT_EQ(official_snapshot_text(record),
              "Headline: Powerball $20 Million\n"
              "Public offer: Standard - $1.35\n"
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
