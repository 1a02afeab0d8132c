#include "workflows/backfill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/errors.h"
#include "history/draw_records.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"
#include "support/fake_clock.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

const std::string RANGE_PATH{DRAW_RANGE_API_PATH};
const std::string LATEST_PATH = "/sales/vmax/web/data/lotto/latestresults";

// A weekly Powerball draw of the current format after the shipped workbook's last (1589 of
// 29 Oct 2026), with numbers of its own.
Json powerball_draw(std::int64_t number) {
    const int x = static_cast<int>(number - 1500);
    const int first = 1 + (x / 20) % 29;
    int year = 0, month = 0, day = 0;
    civil_from_days(days_from_civil(2026, 10, 29) + 7 * (number - 1589), year, month, day);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00", year, month, day);
    return Json::object({{"DrawNumber", number},
                         {"DrawDate", date},
                         {"PrimaryNumbers", {first, 30, 31, 32, 33, 34, 35}},
                         {"SecondaryNumbers", {1 + x % 20}}});
}

std::string draws_body(std::int64_t from, std::int64_t to) {
    Json draws = Json::array();
    for (std::int64_t n = from; n <= to; ++n)
        draws.push_back(powerball_draw(n));
    return Json::object({{"Draws", draws}}).dump();
}

std::string latest_body(std::int64_t number) {
    return Json::object({{"Success", true}, {"DrawResults", Json::array({powerball_draw(number)})}}).dump();
}

// The shipped Powerball workbook (draws 1144 to 1589) as the working copy.
class Backfill : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(workspace_.root() / "data");
        fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / "Powerball.xlsx",
                      workspace_.root() / "data" / "Powerball.xlsx");
        sources_.results_api_url = server_.url();
        sources_.timeout = std::chrono::milliseconds(2000);
    }

    std::vector<DrawRecord> draws() const {
        return load_game_draw_records(current_workspace(), "Powerball").draws;
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> spans_asked() const {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        for (const auto& request : server_.requests(RANGE_PATH)) {
            const Json body = Json::parse(request.body);
            EXPECT_EQ(body["Product"], "Powerball");
            EXPECT_EQ(body["CompanyFilter"], Json::array({"Tattersalls"}));
            spans.emplace_back(body["MinDrawNo"].get<std::int64_t>(), body["MaxDrawNo"].get<std::int64_t>());
        }
        return spans;
    }

    // Late enough for draw 1700 to have been drawn.
    test::FakeClock clock_{std::chrono::sys_days{std::chrono::year{2029} / 1 / 1}};
    test::ScopedWorkspace workspace_;
    test::LocalHttpServer server_;
    OfficialSources sources_;
};

TEST_F(Backfill, FillsTheGapUpToTheLatestDrawFiftyDrawsAtATime) {
    server_.answer("POST", LATEST_PATH, test::json_answer(latest_body(1700)));
    server_.answer_in_turn(
        "POST", RANGE_PATH,
        {test::json_answer(draws_body(1590, 1639)), test::json_answer(draws_body(1640, 1689)),
         test::json_answer(draws_body(1690, 1700))});
    std::vector<std::size_t> batches_seen;
    const auto summary = run_backfill(current_workspace(), {"Powerball", {}, {}}, sources_,
                                      default_http_client(), [&](const BackfillProgress& state) {
                                          EXPECT_EQ(state.batches, 3u);
                                          batches_seen.push_back(state.batch);
                                          return true;
                                      });
    EXPECT_FALSE(summary.failure);
    EXPECT_EQ(summary.added, 111u);
    EXPECT_EQ(batches_seen, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(spans_asked(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{1590, 1639}, {1640, 1689}, {1690, 1700}}));
    const auto history = draws();
    ASSERT_EQ(history.size(), 446u + 111u);
    for (std::size_t i = 1; i < history.size(); ++i)
        ASSERT_EQ(*history[i].draw_number, *history[i - 1].draw_number + 1) << "row " << i;
    EXPECT_EQ(history.back().secondary, (Numbers{1 + 200 % 20}));
    EXPECT_EQ(describe_backfill(summary),
              "Powerball: 111 draws added of 111 missing from draws 1144 to 1700 (3 of 3 batches).");

    // Up to date now: nothing is asked.
    const auto again =
        run_backfill(current_workspace(), {"Powerball", {}, {}}, sources_, default_http_client());
    EXPECT_EQ(again.added, 0u);
    EXPECT_EQ(describe_backfill(again), "The Powerball workbook is up to date.");
    EXPECT_EQ(server_.requests(RANGE_PATH).size(), 3u);
}

// Asked from a draw the workbook already has, the backfill fetches only the holes and puts
// each in its place: no older draw ever lands after a newer one.
TEST_F(Backfill, FromBelowTheLastDrawOnlyTheHolesAreFetchedAndEachGoesInItsPlace) {
    const fs::path workbook = workspace_.root() / "data" / "Powerball.xlsx";
    const auto as_result = [](std::int64_t number) {
        return read_draw_range_answer("Powerball", Json{{"Draws", {powerball_draw(number)}}}.dump(), number,
                                      number)
            .draws.front();
    };
    for (const DrawOutcome& outcome : write_results_to_workbook(workbook, {as_result(1591), as_result(1594)}))
        ASSERT_EQ(outcome.fate, DrawFate::Added) << outcome.draw_number;
    server_.answer("POST", RANGE_PATH, test::json_answer(draws_body(1590, 1593)));
    const auto summary =
        run_backfill(current_workspace(), {"Powerball", 1580, 1594}, sources_, default_http_client());
    EXPECT_FALSE(summary.failure) << *summary.failure;
    EXPECT_EQ(summary.missing, 3u);
    EXPECT_EQ(summary.added, 3u);
    EXPECT_EQ(spans_asked(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1590, 1593}}));
    const auto history = draws();
    ASSERT_EQ(history.size(), 446u + 5u);
    for (std::size_t i = 1; i < history.size(); ++i)
        ASSERT_EQ(*history[i].draw_number, *history[i - 1].draw_number + 1) << "row " << i;
}

TEST_F(Backfill, AnInterruptedRunKeepsItsBatchesAndResumesAfterThem) {
    server_.answer_in_turn("POST", RANGE_PATH,
                           {test::json_answer(draws_body(1590, 1639)), test::json_answer("down", 503),
                            test::json_answer(draws_body(1640, 1660))});
    const auto first =
        run_backfill(current_workspace(), {"Powerball", {}, 1660}, sources_, default_http_client());
    ASSERT_TRUE(first.failure);
    EXPECT_NE(first.failure->find("did not answer for draws 1640 to 1660"), std::string::npos)
        << *first.failure;
    EXPECT_EQ(first.added, 50u);
    EXPECT_EQ(first.batches_done, 1u);
    EXPECT_EQ(*draws().back().draw_number, 1639);

    const auto second =
        run_backfill(current_workspace(), {"Powerball", {}, 1660}, sources_, default_http_client());
    EXPECT_FALSE(second.failure);
    EXPECT_EQ(second.added, 21u);
    EXPECT_EQ(*draws().back().draw_number, 1660);
    EXPECT_EQ(spans_asked().back(), (std::pair<std::int64_t, std::int64_t>{1640, 1660}));
}

TEST_F(Backfill, AMalformedDrawIsRejectedAndNothingAfterItIsAdded) {
    Json answer = Json::parse(draws_body(1590, 1595));
    answer["Draws"][3]["PrimaryNumbers"] = Json::array({1, 2, 3, 4, 5, 6});
    server_.answer("POST", RANGE_PATH, test::json_answer(answer.dump()));
    const auto summary =
        run_backfill(current_workspace(), {"Powerball", {}, 1595}, sources_, default_http_client());
    EXPECT_EQ(summary.added, 3u);
    ASSERT_EQ(summary.rejected.size(), 1u);
    EXPECT_EQ(summary.rejected[0].draw_number, 1593);
    EXPECT_EQ(summary.rejected[0].reason, "6 main numbers; Powerball draws 7");
    ASSERT_TRUE(summary.failure);
    EXPECT_EQ(*summary.failure, "draw 1593 was rejected: 6 main numbers; Powerball draws 7; stopped there");
    EXPECT_EQ(*draws().back().draw_number, 1592);
}

TEST_F(Backfill, NeverAsksForMoreThanFiftyDrawsAndFailsClearlyOnOtherShapes) {
    try {
        fetch_draw_range("Powerball", 1590, 1640, sources_, default_http_client());
        ADD_FAILURE() << "a span of 51 draws was asked";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(),
                     "The results service answers at most 50 draws at a time; draws 1590 to 1640 are 51.");
    }
    EXPECT_TRUE(server_.requests(RANGE_PATH).empty());

    server_.answer("POST", RANGE_PATH, test::json_answer(R"({"Success": false, "ErrorInfo": {}})"));
    const auto summary =
        run_backfill(current_workspace(), {"Powerball", {}, 1600}, sources_, default_http_client());
    ASSERT_TRUE(summary.failure);
    EXPECT_EQ(*summary.failure, "The results service's answer for draws 1590 to 1600 has no \"Draws\" list.");
    EXPECT_EQ(summary.added, 0u);
}

struct AnswerCase {
    const char* name;
    Json draw;
    std::string reason;
};

void PrintTo(const AnswerCase& value, std::ostream* out) {
    *out << value.name;
}

class DrawRangeAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(DrawRangeAnswers, RejectEveryDrawThatIsNotOneOfTheGame) {
    const Json body = Json::object({{"Draws", Json::array({GetParam().draw})}});
    const auto answer = read_draw_range_answer("Powerball", body.dump(), 1590, 1600);
    if (GetParam().reason.empty()) {
        EXPECT_EQ(answer.draws.size(), 1u);
        EXPECT_TRUE(answer.rejected.empty());
        return;
    }
    EXPECT_TRUE(answer.draws.empty());
    ASSERT_EQ(answer.rejected.size(), 1u);
    EXPECT_EQ(answer.rejected[0].reason, GetParam().reason);
}

Json with(Json draw, const char* key, Json value) {
    if (value.is_null())
        draw.erase(key);
    else
        draw[key] = std::move(value);
    return draw;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawRangeAnswers,
    ::testing::Values(
        AnswerCase{"a_good_draw", powerball_draw(1590), ""},
        AnswerCase{"numbers_as_texts_read", with(powerball_draw(1590), "SecondaryNumbers", {"07"}), ""},
        AnswerCase{"outside_the_span", powerball_draw(1601), "outside the draws asked for (1590 to 1600)"},
        AnswerCase{"no_draw_number", with(powerball_draw(1590), "DrawNumber", nullptr),
                   "a draw without a draw number"},
        AnswerCase{"a_number_that_is_not_one",
                   with(powerball_draw(1590), "PrimaryNumbers", {1, 2, 3, "x", 5, 6, 7}),
                   "\"PrimaryNumbers\" holds a value that is not a whole number"},
        AnswerCase{"no_powerball_list", with(powerball_draw(1590), "SecondaryNumbers", nullptr),
                   "no \"SecondaryNumbers\" list"},
        AnswerCase{"unreadable_date", with(powerball_draw(1590), "DrawDate", "soon"),
                   "no readable draw date"},
        AnswerCase{"powerball_out_of_range", with(powerball_draw(1590), "SecondaryNumbers", {21}),
                   "Powerball 21 is outside 1 to 20"},
        AnswerCase{"not_an_object", Json("draw"), "a draw that is not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
