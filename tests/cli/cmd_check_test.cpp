#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Each test runs a private copy of ballvane-cli in its own temporary folder, which is
// the runtime root; no workbook lies beside it unless the test writes one.
class CheckCommand : public test::CliSuite<CheckCommand> {
protected:
    static test::ProcessResult cli(const std::string& args) { return sandbox().run("check " + args); }
    static bool logged() { return fs::exists(app() / "auto_history.json"); }
};

TEST_F(CheckCommand, PrintsTheCardsTheSummaryTheSnapshotAndTheStatus) {
    const auto result = cli("--numbers '38,3 12;18-24 31' --offline");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* text :
         {"== My Number Check ==\nMy Entry  [Score ", "]\n  03 12 18 24 31 38\nCheck Results\n",
          "\n  Your main numbers: 03 12 18 24 31 38\n", "\n== Analytics Snapshot ==\nGame: Saturday Lotto\n",
          "\nCurrent generated numbers: 6\n",
          "\n\nChecked your numbers against 0 historical draws using history only. "
          "No data file found for Saturday Lotto. Using fallback numbers.\n"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
    const Json log = read_json_document(app() / "auto_history.json").value_or(Json());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["lines"], Json::parse("[[3, 12, 18, 24, 31, 38]]"));
}

TEST_F(CheckCommand, JsonHasTheShapeOfGenerateWithSummaryAndSnapshot) {
    const auto result =
        cli("--game Powerball --numbers '2 9 14 20 27 31 35' --powerball 15 --offline --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = parse_json_text(result.out).value_or(Json());
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"game", "status", "sections", "results", "dna_cards",
                                        "analytics_snapshot", "summary", "division", "prize", "prize_text"}));
    EXPECT_TRUE(document["division"].is_null()) << "no stored draw to check against";
    EXPECT_EQ(document["game"], "Powerball");
    EXPECT_EQ(document["dna_cards"], Json::array());
    ASSERT_EQ(document["results"].size(), 1u);
    EXPECT_EQ(document["results"][0]["bonus_label"], "Powerball");
    EXPECT_EQ(document["results"][0]["bonus_numbers"], Json::parse("[15]"));
    EXPECT_EQ(document["sections"][0]["cards"][1]["body"], document["summary"]);
    EXPECT_NE(document["summary"].get<std::string>().find("\nYour Powerball: 15\n"), std::string::npos);
    EXPECT_NE(document["analytics_snapshot"].get<std::string>().find("Checked entry score: "),
              std::string::npos);
}

struct RefusalCase {
    const char* name;
    const char* args;
    const char* message;
};

class CheckRefusal : public CheckCommand, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CheckRefusal, PrintsTheValidationMessageAndLogsNothing) {
    const auto result = cli(GetParam().args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(logged());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckRefusal,
    testing::Values(
        RefusalCase{"wrong_count", "--game 'Oz Lotto' --numbers '1 2 3'",
                    "Enter exactly 7 main numbers between 1 and 47 for Oz Lotto."},
        RefusalCase{"repeated_number", "--numbers '1 1 2 3 4 5'", "Use unique main numbers only."},
        RefusalCase{"zero", "--numbers '0 1 2 3 4 5'", "Main numbers must stay between 1 and 45."},
        RefusalCase{"two_powerballs", "--game Powerball --numbers '1 2 3 4 5 6 7' --powerball '5 9'",
                    "Enter only one Powerball number."},
        RefusalCase{"powerball_out_of_range", "--game Powerball --numbers '1 2 3 4 5 6 7' --powerball 21",
                    "Powerball must stay between 1 and 20."},
        RefusalCase{"system_too_small", "--system '1 2 3 4 5 6 7'",
                    "Enter from 8 to 20 numbers between 1 and 45 for a Saturday Lotto system entry."},
        RefusalCase{"draw_too_short", "--numbers '1 2 3 4 5 6' --draw '1 2 3'",
                    "Enter exactly 6 drawn numbers between 1 and 45 for Saturday Lotto."},
        RefusalCase{"draw_supp_among_main",
                    "--system '1 2 3 4 5 6 7 8' --draw '1 2 3 4 5 6' --draw-bonus '6 7'",
                    "Enter 2 drawn supplementary numbers between 1 and 45, none of them a main number."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckCommand, MissingNumbersIsAUsageError) {
    const auto result = cli("--game Powerball");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("--numbers"), std::string::npos);
    EXPECT_FALSE(logged());
}

TEST_F(CheckCommand, EntryAndDrawOptionsThatDoNotGoTogetherAreUsageErrors) {
    for (const char* args : {"--numbers '1 2 3 4 5 6' --system '1 2 3 4 5 6 7 8'",
                             "--numbers '1 2 3 4 5 6' --draw-bonus '7 8'"}) {
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, 2) << args;
        EXPECT_FALSE(logged()) << args;
    }
}

TEST_F(CheckCommand, ALineAgainstAGivenDrawNamesItsDivision) {
    const auto result =
        cli("--game 'Oz Lotto' --numbers '1 2 3 20 21 22 23' --draw '1 2 3 4 5 6 7' --draw-bonus '23 40 41' "
            "--json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = parse_json_text(result.out).value_or(Json());
    EXPECT_EQ(document["division"], 7);
    EXPECT_TRUE(document["prize"].is_null());
    EXPECT_EQ(document["prize_text"], "Division 7 - prize not known for a typed draw");
    const std::string summary = document["summary"];
    EXPECT_EQ(summary.substr(summary.rfind('\n') + 1), "Division: 7 - prize not known for a typed draw");
    EXPECT_NE(summary.find("\nLatest official main hits: 3/7 (01 02 03)\n"), std::string::npos) << summary;
}

TEST_F(CheckCommand, ASystemAgainstAGivenDrawCountsItsWinningLinesPerDivision) {
    const std::string entry = "--game Powerball --system '1 2 3 4 5 6 7 8 9 10' --powerball 4";
    const auto text = cli(entry + " --draw '1 2 3 4 5 6 30' --draw-bonus 4");
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // Six winning numbers and the Powerball among ten: 6 + PB in C(4,1) = 4 lines, 5 + PB in
    // C(6,5) x C(4,2) = 36, 4 + PB in C(6,4) x C(4,3) = 60, 3 + PB in C(6,3) x C(4,4) = 20.
    EXPECT_EQ(
        text.out.substr(0, text.out.find("\nOdds: ")),
        "System 10 (Powerball): 120 lines\n"
        "Your numbers: 01 02 03 04 05 06 07 08 09 10\n"
        "Your Powerball: 04\n"
        "Draw checked: 01 02 03 04 05 06 30 + Powerball 04\n"
        "Division 3: 4 winning lines\n"
        "Division 5: 36 winning lines\n"
        "Division 6: 60 winning lines\n"
        "Division 8: 20 winning lines\n"
        "Prize: Division 3 x 4 - prize not known for a typed draw, Division 5 x 36 - prize not known for a "
        "typed draw, Division 6 x 60 - prize not known for a typed draw, Division 8 x 20 - prize not known "
        "for a typed draw");
    const auto json = cli(entry + " --draw '1 2 3 4 5 6 30' --draw-bonus 4 --json");
    const Json document = parse_json_text(json.out).value_or(Json());
    EXPECT_EQ(document["system_divisions"], Json::parse(R"({"3": 4, "5": 36, "6": 60, "8": 20})"));
    EXPECT_EQ(document["division"], 3);
    EXPECT_EQ(document["lines"], 120);
    EXPECT_FALSE(logged()) << "a system check is not a run";
}

// Without --draw a check is judged against the latest official result, fetched as
// `official` does, and names the prize from its dividends; --offline takes the newest
// stored draw, whose prize was never published.
TEST_F(CheckCommand, TheLatestDrawsOwnLineWinsDivisionOneWithItsPrize) {
    test::LocalHttpServer server;
    server.answer("POST", "/sales/vmax/web/data/lotto/latestresults", test::json_answer(R"({"Success": true,
        "DrawResults": [{"ProductId": "Powerball", "DrawNumber": 1590, "DrawDate": "2026-11-05T00:00:00",
        "PrimaryNumbers": [3, 12, 19, 24, 28, 33, 35], "SecondaryNumbers": [7],
        "Dividends": [{"Division": 1, "BlocNumberOfWinners": 1, "BlocDividend": 250000.5}]}]})"));
    fs::create_directories(app() / "data");
    fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / "Powerball.xlsx", app() / "data" / "Powerball.xlsx");
    const std::string environment = "BALLVANE_SITE_URL=" + server.url() +
                                    " BALLVANE_RESULTS_API_URL=" + server.url() +
                                    " BALLVANE_HTTP_TIMEOUT_MS=2000";

    const auto latest = sandbox().run(
        "check --game Powerball --numbers '35 3 12 19 24 28 33' --powerball 7 --json", environment);
    ASSERT_EQ(latest.exit_code, 0) << latest.err;
    const Json won = Json::parse(latest.out);
    EXPECT_EQ(won["division"], 1);
    EXPECT_EQ(won["prize"], 250000.5);
    EXPECT_EQ(won["prize_text"], "Division 1 - $250,000.50");

    const auto system = sandbox().run(
        "check --game Powerball --system '3 12 19 24 28 33 35 1' --powerball 7 --json", environment);
    ASSERT_EQ(system.exit_code, 0) << system.err;
    EXPECT_EQ(Json::parse(system.out)["division"], 1);

    // The shipped workbook's newest draw, 1589: 03 14 34 31 27 05 07 with Powerball 01.
    const std::size_t asked = server.requests().size();
    const auto offline = sandbox().run(
        "check --game Powerball --numbers '3 14 34 31 27 5 7' --powerball 1 --offline --json", environment);
    ASSERT_EQ(offline.exit_code, 0) << offline.err;
    EXPECT_EQ(Json::parse(offline.out)["prize_text"], "Division 1 - prize not published");
    EXPECT_EQ(server.requests().size(), asked) << "the offline check asked nothing";

    const auto typed =
        cli("--game Powerball --numbers '1 2 3 4 5 6 7' --powerball 8 --draw '1 2 3 4 5 6 7' --draw-bonus 8 "
            "--json");
    EXPECT_EQ(Json::parse(typed.out)["prize_text"], "Division 1 - prize not known for a typed draw");
    EXPECT_EQ(cli("--numbers '1 2 3 4 5 6' --draw '1 2 3 4 5 6' --offline").exit_code, 2);
}

// A system entry that plays all 20 Powerballs holds the drawn one on every line.
TEST_F(CheckCommand, ASystemWithAllPowerballsWinsTheDivisionsOfTheDrawnOne) {
    const auto json =
        cli("--game Powerball --system '1 2 3 4 5 6 7 8' --powerball all --draw '1 2 3 4 5 6 7' "
            "--draw-bonus 13 --json");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const Json document = Json::parse(json.out);
    EXPECT_EQ(document["lines"], 8 * 20);
    // All 7 on one of the C(8,7) lines, 6 on the other seven, each with the drawn Powerball.
    EXPECT_EQ(document["system_divisions"], Json::parse(R"({"1": 1, "3": 7})"));
    const auto text =
        cli("--game Powerball --system '1 2 3 4 5 6 7 8' --powerball all --draw '1 2 3 4 5 6 7' "
            "--draw-bonus 13");
    EXPECT_NE(text.out.find("\nYour Powerball: all 20\n"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace bv
