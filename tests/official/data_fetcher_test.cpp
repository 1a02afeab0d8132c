#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "official/data_fetcher.h"
#include "official/draw_range.h"
#include "official/latest_results.h"
#include "official/page_extraction.h"
#include "official_site.h"

namespace bv {
namespace {

using namespace std::chrono_literals;
using test::html_answer;
using test::HttpAnswer;
using test::json_answer;

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

HttpAnswer delayed(HttpAnswer answer, std::chrono::milliseconds delay) {
    answer.delay = delay;
    return answer;
}

class FetchOfficialGameData : public ::testing::Test {
protected:
    test::OfficialSite site;

    // The record in its printed form, which these tests read.
    Json fetch(const std::string& game = "Powerball") {
        return to_json(fetch_official_game_data(game, site.sources, default_http_client()));
    }
    void service_answers(std::vector<test::HttpAnswer> answers) {
        site.server.answer_in_turn("POST", test::API_PATH, std::move(answers));
    }
    static test::HttpAnswer service_fixture(const std::string& name) {
        return json_answer(test::official_fixture(name));
    }
};

TEST_F(FetchOfficialGameData, AssemblesTheRecordFromPagesAndCompanyTwo) {
    site.serve_powerball_pages();
    service_answers({service_fixture("latest_results_powerball.json")});
    Json record = fetch();

    EXPECT_EQ(keys_of(record), (std::vector<std::string>{"game",
                                                         "headline",
                                                         "play_title",
                                                         "play_heading",
                                                         "play_description",
                                                         "results_title",
                                                         "results_description",
                                                         "number_rules",
                                                         "draw_schedule",
                                                         "winning_summary",
                                                         "offer_label",
                                                         "offer_name",
                                                         "offer_price",
                                                         "offer_currency",
                                                         "latest_numbers",
                                                         "page_timestamp",
                                                         "play_url",
                                                         "how_to_play_url",
                                                         "results_url",
                                                         "latest_result",
                                                         "status",
                                                         "notes"}));
    EXPECT_EQ(record["status"], "ok");
    EXPECT_EQ(record["notes"], "");
    EXPECT_EQ(record["headline"], "Powerball");
    EXPECT_EQ(record["play_title"], "Powerball | Play Online | The Lott");
    EXPECT_EQ(record["play_heading"], "Powerball $100 Million");
    EXPECT_EQ(record["play_description"],
              "Play Powerball online. Choose 7 numbers & 1 Powerball for Thursday\u2019s draw.");
    EXPECT_EQ(record["results_description"], "Latest Powerball results and dividends.");
    EXPECT_EQ(
        record["number_rules"],
        "In each game panel, choose 7 numbers from 1 to 35, then pick 1 Powerball number from 1 to 20.");
    EXPECT_EQ(record["draw_schedule"], "Draw closes at 7:30pm AEST every Thursday.");
    EXPECT_EQ(record["winning_summary"],
              "To win Division 1 you need all 7 winning numbers and the Powerball.");
    EXPECT_EQ(record["offer_label"], "Standard - $1.20");
    EXPECT_EQ(record["page_timestamp"], "2024-01-05T09:30:00");
    EXPECT_EQ(record["play_url"], site.url("/powerball/play"));
    EXPECT_EQ(record["results_url"], site.url("/powerball/results"));
    EXPECT_EQ(record["latest_numbers"], Json::parse("[3, 12, 19, 24, 28, 33, 35, 7]"));
    EXPECT_EQ(record["latest_result"]["division_one_total"], 501.0);
    EXPECT_EQ(site.companies_asked(), (std::vector<int>{2}));
}

TEST_F(FetchOfficialGameData, SendsThePageHeadersOnlyWithPageRequests) {
    site.serve_powerball_pages();
    service_answers({service_fixture("latest_results_powerball.json")});
    fetch();
    auto page = site.server.requests("/powerball/play").at(0);
    EXPECT_EQ(page.headers["accept-language"], "en-AU,en;q=0.9");
    EXPECT_NE(page.headers["user-agent"].find("Chrome/122.0.0.0"), std::string::npos);
    auto api = site.server.requests(test::API_PATH).at(0);
    EXPECT_EQ(api.headers.count("accept-language"), 0u);
    EXPECT_EQ(api.headers["content-type"], "application/json");
    EXPECT_EQ(
        Json::parse(api.body),
        Json::parse(
            R"({"CompanyId": 2, "MaxDrawCountPerProduct": 1, "OptionalProductFilter": ["Powerball"]})"));
}

TEST_F(FetchOfficialGameData, FallsBackToCompanyOneAfterFailuresOfCompanyTwo) {
    site.serve_powerball_pages();
    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    const std::vector<HttpAnswer> first_answers = {
        html_answer("down", 500), json_answer("{not json"),
        service_fixture("latest_results_service_down.json"),
        // Hostile answers: a number beyond a double, nesting that once exhausted the stack,
        // and a draw that is no Powerball draw.
        json_answer(R"({"Success": true, "DrawResults": [{"PrimaryNumbers": [1, 2, 3, 4, 5, 6, 7],
            "SecondaryNumbers": [1e999]}]})"),
        json_answer(R"({"Success": false, "ErrorInfo": {"DisplayMessage": "x", "Detail": )" + deep + "}}"),
        json_answer(
            R"({"Success": true, "DrawResults": [{"DrawNumber": 9, "PrimaryNumbers": [1, 2, 3, 4, 5, 6],
            "SecondaryNumbers": [1]}]})")};
    for (const auto& first : first_answers) {
        service_answers({first, service_fixture("latest_results_powerball.json")});
        Json record = fetch();
        EXPECT_EQ(record["status"], "ok");
        EXPECT_EQ(record["notes"], "");
        EXPECT_TRUE(record.contains("latest_result"));
    }
    std::vector<int> companies;
    for (std::size_t i = 0; i < first_answers.size(); ++i)
        companies.insert(companies.end(), {2, 1});
    EXPECT_EQ(site.companies_asked(), companies);
}

TEST_F(FetchOfficialGameData, ReportsEveryCompanyFailureWhenThePageHasNoNumbers) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    service_answers(
        {service_fixture("latest_results_service_down.json"), delayed(html_answer("{}"), 3000ms)});
    Json record = fetch();
    EXPECT_EQ(record["status"], "partial");
    EXPECT_EQ(record["notes"].get<std::string>().rfind(
                  "latest results failed: Service down; on the second try: timed out after 400 ms", 0),
              0u)
        << record["notes"];
    EXPECT_EQ(record["latest_numbers"], Json::array());
    EXPECT_FALSE(record.contains("latest_result"));
}

TEST_F(FetchOfficialGameData, NamesInvalidJsonAndEmptyDrawsPerCompany) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    service_answers(
        {json_answer("<html>maintenance</html>"), json_answer(R"({"Success": 1, "DrawResults": []})")});
    std::string notes = fetch()["notes"];
    EXPECT_NE(notes.find("latest results failed: invalid JSON ("), std::string::npos) << notes;
    EXPECT_NE(notes.find("; on the second try: no draw results returned"), std::string::npos) << notes;
}

TEST_F(FetchOfficialGameData, NamesTheReasonWhenTheServiceAnswerIsTooDeepOrOutOfRange) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    service_answers({json_answer("{\"a\": " + std::string(300, '[') + std::string(300, ']') + "}"),
                     json_answer(R"({"Success": true, "DrawResults": [{"SecondaryNumbers": [1e999]}]})")});
    std::string notes = fetch()["notes"];
    EXPECT_EQ(notes,
              "latest results failed: invalid JSON (nesting deeper than 256 levels); "
              "on the second try: invalid JSON (number overflow parsing '1e999')");
}

// Whatever the service sends is checked against the game before it can reach the
// workbook or the vault; the page data stays and the notes say why.
TEST_F(FetchOfficialGameData, ADrawThatBreaksTheGameRulesIsRejectedAndThePageNumbersStay) {
    site.serve_powerball_pages();
    const HttpAnswer saturday_shaped =
        json_answer(R"({"Success": true, "DrawResults": [{"ProductId": "Powerball",
        "DrawNumber": 1501, "PrimaryNumbers": [1, 2, 3, 4, 5, 6], "SecondaryNumbers": [7, 8]}]})");
    service_answers({saturday_shaped});
    Json record = fetch();
    EXPECT_FALSE(record.contains("latest_result"));
    EXPECT_EQ(record["latest_numbers"], Json::parse("[3, 12, 19, 24, 28, 33, 40]")) << "the page's numbers";
    EXPECT_EQ(record["status"], "partial");
    EXPECT_EQ(record["notes"], "latest result rejected: 6 main numbers where Powerball draws 7");
    EXPECT_EQ(site.companies_asked(), (std::vector<int>{2, 1}));
}

TEST_F(FetchOfficialGameData, AResponseThatIsNoObjectEndsTheServiceTaskAtOnce) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/results", html_answer("<title>Results</title>"));
    service_answers({json_answer("[1, 2, 3]"), service_fixture("latest_results_powerball.json")});
    Json record = fetch();
    EXPECT_EQ(record["notes"], "latest results failed: latest-results response is not a JSON object");
    EXPECT_EQ(site.companies_asked(), (std::vector<int>{2}));
}

TEST_F(FetchOfficialGameData, PageNumbersMakeAServiceFailureSilent) {
    site.serve_powerball_pages();
    service_answers({html_answer("down", 503)});
    Json record = fetch();
    EXPECT_EQ(record["status"], "ok");
    EXPECT_EQ(record["notes"], "");
    EXPECT_EQ(record["latest_numbers"], Json::parse("[3, 12, 19, 24, 28, 33, 40]"));
    EXPECT_FALSE(record.contains("latest_result"));
}

TEST_F(FetchOfficialGameData, AFailedHowToPageLeavesItsFieldsEmptyAndIsPartial) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/how-to-play", html_answer("broken", 500));
    service_answers({service_fixture("latest_results_powerball.json")});
    Json record = fetch();
    EXPECT_EQ(record["status"], "partial");
    EXPECT_EQ(record["notes"], "how_to_play_url failed: HTTP error 500: Internal Server Error");
    EXPECT_EQ(record["draw_schedule"], "Each Thursday after 7:30pm the numbers are drawn live.");
    EXPECT_EQ(record["number_rules"], "Each Thursday after 7:30pm the numbers are drawn live.");
    EXPECT_EQ(record["winning_summary"], "");
}

TEST_F(FetchOfficialGameData, EverythingFailingIsAnErrorWithPageFailuresInFinishingOrder) {
    site.server.answer("GET", "/powerball/play", delayed(html_answer("x", 500), 250ms));
    site.server.answer("GET", "/powerball/how-to-play", delayed(html_answer("x", 404), 120ms));
    site.server.answer("GET", "/powerball/results", html_answer("x", 502));
    service_answers({html_answer("x", 500)});
    Json record = fetch();
    EXPECT_EQ(record["status"], "error");
    EXPECT_EQ(record["headline"], "Powerball official pages loaded");
    EXPECT_EQ(record["notes"],
              "results_url failed: HTTP error 502: Bad Gateway; "
              "how_to_play_url failed: HTTP error 404: Not Found; "
              "play_url failed: HTTP error 500: Internal Server Error; "
              "latest results failed: HTTP error 500: Internal Server Error (twice)");
    EXPECT_EQ(record["play_url"], site.url("/powerball/play"));
}

TEST_F(FetchOfficialGameData, TheHeadlineNoteComesFirstAndLeavesTheStatusAlone) {
    site.server.answer("GET", "/weekday-windfall/play",
                       html_answer(test::official_fixture("weekday_windfall_play_generic_heading.html")));
    site.server.answer("GET", "/weekday-windfall/results", html_answer("nothing", 500));
    service_answers({service_fixture("latest_results_powerball.json")});
    Json record = fetch("Weekday Windfall");
    EXPECT_EQ(record["headline"], "Weekday Windfall $1,000,000 Division 1 prize");
    EXPECT_EQ(record["notes"].get<std::string>().rfind(std::string(WEEKDAY_WINDFALL_HEADLINE_NOTE) + "; ", 0),
              0u);
    EXPECT_EQ(record["status"], "partial");
    EXPECT_EQ(record["draw_schedule"], "Draws close at 7:30pm (AEST) each Monday, Wednesday and Friday.");
    EXPECT_EQ(Json::parse(site.server.requests(test::API_PATH).at(0).body)["OptionalProductFilter"][0],
              "MondayWednesdayFridayLotto");
}

TEST_F(FetchOfficialGameData, AStalePowerballPageTakesItsHeadlineFromTheService) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/play",
                       html_answer(test::official_fixture("powerball_play_stale.html")));
    service_answers({service_fixture("latest_results_powerball.json")});
    Json record = fetch();
    EXPECT_EQ(record["headline"], "Powerball $501 Jackpot");
    EXPECT_EQ(record["notes"], POWERBALL_STALE_HEADLINE_NOTE);
    EXPECT_EQ(record["status"], "ok");
}

TEST_F(FetchOfficialGameData, FollowsRedirectsAndDecodesWindows1252Pages) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/play", test::redirect_answer("/moved/play"));
    site.server.answer("GET", "/moved/play", html_answer(test::official_fixture("powerball_play.html")));
    HttpAnswer legacy = html_answer(test::official_fixture("saturday_results_windows_1252.html"));
    legacy.content_type = "text/html; charset=windows-1252";
    site.server.answer("GET", "/powerball/results", legacy);
    service_answers({service_fixture("latest_results_powerball.json")});
    Json record = fetch();
    EXPECT_EQ(record["headline"], "Powerball");
    EXPECT_EQ(record["results_title"], "Caf\u00e9 \u201cSaturday\u201d Lotto \u2013 results");
    EXPECT_EQ(record["status"], "ok");
}

struct DeadlineCase {
    const char* name;
    const char* path;
    // Runs the request; returns its failure text.
    std::string (*request)(const OfficialSources& sources);
};

class ServiceDeadline : public ::testing::TestWithParam<DeadlineCase> {};

// A server that drips one byte every 50 ms never lets the read time-out fire; only the
// total deadline, when it reaches the HTTP client, ends the request (the whole answer
// would take 20 s).
TEST_P(ServiceDeadline, EndsARequestTheServerDripsOutWellBeforeItEnds) {
    test::OfficialSite site;
    HttpAnswer drip = json_answer(std::string(400, ' ') + "{}");
    drip.trickle = 50ms;
    site.server.answer("POST", GetParam().path, drip);
    site.sources.timeout = 2000ms;
    site.sources.deadline = 400ms;
    const auto start = std::chrono::steady_clock::now();
    const std::string failure = GetParam().request(site.sources);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_NE(failure.find("timed out after 400 ms"), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServiceDeadline,
    ::testing::Values(
        DeadlineCase{
            "latest_results", "/sales/vmax/web/data/lotto/latestresults",
            [](const OfficialSources& sources) {
                return detail::fetch_latest_results("Powerball", sources, default_http_client()).error;
            }},
        DeadlineCase{"draw_range", "/sales/vmax/web/data/lotto/results/search/drawrange",
                     [](const OfficialSources& sources) {
                         try {
                             fetch_draw_range("Powerball", 1590, 1591, sources, default_http_client());
                         } catch (const std::exception& error) {
                             return std::string(error.what());
                         }
                         return std::string("no failure");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchOfficialGameData, ASilentPageTimesOutWithTheShortenedSetting) {
    site.serve_powerball_pages();
    site.server.answer("GET", "/powerball/play", delayed(html_answer("late"), 5000ms));
    service_answers({service_fixture("latest_results_powerball.json")});
    auto start = std::chrono::steady_clock::now();
    Json record = fetch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(record["status"], "partial");
    EXPECT_EQ(record["notes"].get<std::string>().rfind("play_url failed: timed out after 400 ms", 0), 0u);
}

TEST_F(FetchOfficialGameData, SurvivesHostilePagesAndServiceFields) {
    std::string unbalanced;
    for (int i = 0; i < 5000; ++i)
        unbalanced += "<p><h1><title><script type=\"application/ld+json\">{\"name\": ";
    site.server.answer("GET", "/oz-lotto/play", html_answer(std::string(10u << 20, 'p')));
    site.server.answer("GET", "/oz-lotto/how-to-play", html_answer(unbalanced));
    site.server.answer("GET", "/oz-lotto/results",
                       html_answer(test::official_fixture("json_ld_wrong_types.html")));
    service_answers({service_fixture("latest_results_wrong_types.json")});
    Json record = fetch("Oz Lotto");
    EXPECT_EQ(record["status"], "partial");
    // The four numbers that survive the wrong kinds are no Oz Lotto draw.
    EXPECT_EQ(record["notes"],
              "play_url failed: response body exceeds the limit of 8388608 bytes; latest results failed: "
              "latest result rejected: 4 main numbers where Oz Lotto draws 7 (twice)");
    EXPECT_EQ(record["headline"], "Oz Lotto official pages loaded");
    EXPECT_EQ(record["latest_numbers"], Json::array());
    EXPECT_FALSE(record.contains("latest_result"));
}

TEST_F(FetchOfficialGameData, AnUnknownGameFailsBeforeAnyRequest) {
    try {
        fetch("Lucky Dip");
        FAIL() << "expected a failure";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Unknown game: Lucky Dip");
    }
    EXPECT_TRUE(site.server.requests().empty());
}

// The server holds every answer until all four requests have arrived, which only
// requests sent side by side can do.
TEST_F(FetchOfficialGameData, SendsItsFourRequestsSideBySide) {
    site.serve_powerball_pages();
    service_answers({service_fixture("latest_results_powerball.json")});
    site.sources.timeout = 30s;
    const std::vector<std::string> paths = {"/powerball/play", "/powerball/how-to-play", "/powerball/results",
                                            test::API_PATH};
    for (const auto& path : paths)
        site.server.hold(path);
    auto record = std::async(std::launch::async, [this] { return fetch(); });
    std::vector<std::string> missing;
    for (const auto& path : paths) {
        if (!site.server.wait_for_requests(path, 1))
            missing.push_back(path);
    }
    for (const auto& path : paths)
        site.server.release(path);
    EXPECT_EQ(missing, std::vector<std::string>{}) << "requests that waited for another to end";
    EXPECT_EQ(record.get()["status"], "ok");
}

// Replays fixed answers and fails in the ways a real client cannot.
class ScriptedClient : public HttpClient {
public:
    bool break_pages = false;
    bool break_service = false;

    HttpResponse get(const std::string& url, const HttpRequestOptions&) override {
        if (break_pages && url.ends_with("/play"))
            throw std::runtime_error("page parser exploded");
        return HttpResponse{200, "<h1>Set for Life</h1>", "text/html", url};
    }
    HttpResponse post_json(const std::string& url, const std::string&, const HttpRequestOptions&) override {
        if (break_service)
            throw std::logic_error("service client exploded");
        return HttpResponse{200, test::official_fixture("latest_results_powerball.json"), "application/json",
                            url};
    }
};

TEST(FetchWithReplacedClient, AFailureOutsideTransportEndsTheServiceTaskOrTheWholeFetch) {
    ScriptedClient client;
    OfficialSources sources;
    client.break_service = true;
    const Json record = to_json(fetch_official_game_data("Set for Life", sources, client));
    EXPECT_EQ(record["headline"], "Set for Life");
    EXPECT_EQ(record["notes"], "latest results failed: service client exploded");
    EXPECT_EQ(record["status"], "partial");

    client.break_pages = true;
    EXPECT_THROW(fetch_official_game_data("Set for Life", sources, client), std::runtime_error);
}

struct OfferLabelCase {
    const char* name;
    const char* offers_json;
    const char* expected;
};

class OfferLabel : public ::testing::TestWithParam<OfferLabelCase> {};

TEST_P(OfferLabel, NeedsBothTheOfferNameAndItsPriceAndReadsDollarsAsTheCostLineDoes) {
    std::string play =
        std::string("<script type=\"application/ld+json\">{\"name\": \"Powerball\", \"offers\": ") +
        GetParam().offers_json + "}</script>";
    EXPECT_EQ(parse_official_game_data("Powerball", play, "", "").record.offer_label, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, OfferLabel,
    ::testing::Values(
        OfferLabelCase{"no_currency_reads_aud", R"({"name": "Standard", "price": 1.2})", "Standard - $1.20"},
        OfferLabelCase{"aud_reads_as_dollars_and_cents",
                       R"({"name": "Standard", "price": "0.6", "priceCurrency": "AUD"})", "Standard - $0.60"},
        OfferLabelCase{"a_price_that_is_no_amount_keeps_its_form",
                       R"({"name": "Standard", "price": "from 0.60"})", "Standard - AUD from 0.60"},
        OfferLabelCase{"declared_currency",
                       R"({"name": "Standard", "price": "1.35", "priceCurrency": "NZD"})",
                       "Standard - NZD 1.35"},
        OfferLabelCase{"name_without_price", R"({"name": "Standard", "priceCurrency": "AUD"})", ""},
        OfferLabelCase{"price_without_name", R"({"price": 1.2})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageFields, TheTitleStandsInForAMissingHeading) {
    const ParsedPages parsed =
        parse_official_game_data("Oz Lotto", "<title>Oz Lotto $30 Million | The Lott</title>", "", "");
    EXPECT_EQ(parsed.record.headline, "Oz Lotto $30 Million | The Lott");
    EXPECT_EQ(parsed.record.play_heading, "");
    EXPECT_EQ(parsed.headline_note, "");
}

TEST(OfficialSourcesFromEnvironment, ReadsHostsAndTheTimeOut) {
    test::ScopedEnv site("BALLVANE_SITE_URL", "http://127.0.0.1:8080/");
    test::ScopedEnv api("BALLVANE_RESULTS_API_URL", "http://localhost:9");
    test::ScopedEnv timeout("BALLVANE_HTTP_TIMEOUT_MS", "250");
    OfficialSources sources = official_sources_from_environment();
    EXPECT_EQ(game_page_config("Saturday Lotto", sources)->results_url,
              "http://127.0.0.1:8080/saturday-gold-lotto/results");
    EXPECT_EQ(sources.latest_results_api_url(), "http://localhost:9/sales/vmax/web/data/lotto/latestresults");
    EXPECT_EQ(sources.timeout, 250ms);
    test::ScopedEnv bad_timeout("BALLVANE_HTTP_TIMEOUT_MS", "soon");
    EXPECT_EQ(official_sources_from_environment().timeout, 10s);
    test::ScopedEnv no_site("BALLVANE_SITE_URL", std::nullopt);
    EXPECT_EQ(official_sources_from_environment().site_url, "https://www.thelott.com");
}

}  // namespace
}  // namespace bv
