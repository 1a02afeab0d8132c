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
class GenerateCommand : public test::CliSuite<GenerateCommand> {
protected:
    static test::ProcessResult cli(const std::string& args) { return sandbox().run("generate " + args); }
    static Json run_log() { return read_json_document(app() / "auto_history.json").value_or(Json()); }
};

TEST_F(GenerateCommand, DefaultRunPrintsTheSectionsAsTheDashboardShowsThem) {
    const auto result = cli("");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* text :
         {"== Predictions ==\nGame 1 BEST  [Score ", "\n  Supp: ", "\n== System Games ==\n",
          "\n== AI Draw DNA ==\nRun Signature\n", "System 8 Game 1  [Score ", "System 8 Game 2  [Score ",
          "\nNo data file found for Saturday Lotto. Using fallback numbers.\n"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
    const Json log = run_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["lines"].size(), 4u);
}

TEST_F(GenerateCommand, JsonGivesGameStatusSectionsAndResults) {
    const auto result = cli("--game 'Oz Lotto' --lines 3 --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = Json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "status", "sections", "results", "dna_cards",
                                              "analytics_snapshot"}));
    EXPECT_EQ(document["game"], "Oz Lotto");
    EXPECT_EQ(document["status"], "No data file found for Oz Lotto. Using fallback numbers.");
    ASSERT_EQ(document["sections"].size(), 3u);
    EXPECT_EQ(document["sections"][2]["title"], "AI Draw DNA");
    EXPECT_EQ(document["sections"][2]["cards"][0]["kind"], "insight");
    EXPECT_EQ(document["dna_cards"].size(), 3u);
    EXPECT_NE(document["analytics_snapshot"], "");
    const Json& lines = document["sections"][0];
    EXPECT_EQ(lines["title"], "Predictions");
    EXPECT_EQ(lines["icon"], "numbers.png");
    ASSERT_EQ(lines["cards"].size(), 3u);
    EXPECT_EQ(lines["cards"][0]["kind"], "result");
    EXPECT_EQ(lines["cards"][0]["type"], "Game");
    EXPECT_EQ(lines["cards"][0]["numbers"].size(), 7u);
    EXPECT_EQ(lines["cards"][0]["bonus_numbers"].size(), 3u);
    EXPECT_EQ(document["sections"][1]["cards"][1]["title"], "System 7 Game 2");
    ASSERT_EQ(document["results"].size(), 5u);
    Json first = lines["cards"][0];
    first.erase("kind");
    EXPECT_EQ(document["results"][0], first);
}

TEST_F(GenerateCommand, SystemsOnlyRunPrintsOnlySystemGames) {
    const auto result = cli("--game Powerball --system-size 18 --systems 20 --systems-only --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["sections"][0]["title"], "System Games");
    EXPECT_EQ(document["sections"][1]["title"], "AI Draw DNA");
    EXPECT_EQ(document["results"].size(), 20u);
    EXPECT_EQ(document["results"][19]["title"], "System 18 Game 20");
    EXPECT_EQ(document["results"][19]["numbers"].size(), 18u);
}

struct StopCase {
    const char* name;
    const char* args;
    const char* message;
};

class GenerateStops : public GenerateCommand, public testing::WithParamInterface<StopCase> {};

TEST_P(GenerateStops, PrintsTheValidationMessageOnStderrAndExitsOne) {
    const auto result = cli(GetParam().args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(app() / "auto_history.json"));
}

INSTANTIATE_TEST_SUITE_P(Choices, GenerateStops,
                         testing::Values(StopCase{"systems_only_without_systems",
                                                  "--systems-only --systems 0",
                                                  "Select at least one game line or system to generate."},
                                         StopCase{"nothing_chosen", "--lines 0 --systems 0",
                                                  "Select at least one game line or system to generate."},
                                         StopCase{"systems_without_size", "--system-size 0",
                                                  "Choose a system size before generating system games."}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    const char* args;
};

class GenerateUsage : public GenerateCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(GenerateUsage, RefusesValuesOutsideTheOptionListsWithExitTwo) {
    const auto result = cli(GetParam().args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(app() / "auto_history.json"));
}

INSTANTIATE_TEST_SUITE_P(Arguments, GenerateUsage,
                         testing::Values(UsageCase{"one_line", "--lines 1"},
                                         UsageCase{"too_many_lines", "--lines 21"},
                                         UsageCase{"line_count_not_a_number", "--lines two"},
                                         UsageCase{"one_system", "--systems 1"},
                                         UsageCase{"system_seven_outside_oz_lotto", "--system-size 7"},
                                         UsageCase{"system_nineteen", "--game 'Oz Lotto' --system-size 19"},
                                         UsageCase{"unknown_game", "--game 'Lucky Lotto'"},
                                         UsageCase{"missing_value", "--lines"},
                                         UsageCase{"unknown_option", "--fast"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerateCommand, SaveToVaultStoresTheRunAsOneNamedBatchAndCsvWritesTheExport) {
    const auto csv = app() / "run.csv";
    const auto result = cli("--systems 0 --json --save-to-vault 'Friday picks' --csv '" + csv.string() + "'");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json printed = Json::parse(result.out);
    ASSERT_EQ(printed["saved_lines"].size(), 2u);

    ASSERT_EQ(sandbox().run("vault --export '" + (app() / "exported.json").string() + "'").exit_code, 0);
    const Json vault = read_json_document(app() / "exported.json").value_or(Json());
    ASSERT_EQ(vault["saved_lines"].size(), 2u);
    EXPECT_EQ(vault["saved_lines"][0]["name"], "Friday picks - Game 1 BEST");
    EXPECT_EQ(vault["saved_lines"][0]["numbers"], printed["results"][0]["numbers"]);

    const std::string text = test::read_text_file(csv);
    // The run's header is row 1; the game's odds follow the cards after an empty row.
    EXPECT_EQ(text.rfind("Title,Type,Numbers,Bonus Label,Bonus Numbers,Score\r\nGame 1 BEST,Game,", 0), 0u)
        << text;
    const auto odds = text.find("\r\n\r\nDivision,Needs,Odds of one line (Saturday Lotto)\r\n");
    ASSERT_NE(odds, std::string::npos) << text;
    EXPECT_GT(odds, text.find("Insight Title,Insight Body")) << text;
    EXPECT_NE(text.find("Any prize,,1 in 41.96", odds), std::string::npos) << text;
}

// The lines are written before the run log: a run whose log cannot be written (here
// a folder where the log should be) keeps its saved lines, never the other way round.
TEST_F(GenerateCommand, SaveToVaultWritesTheLinesBeforeTheRunLog) {
    fs::create_directories(app() / "auto_history.json");
    const auto result = cli("--systems 0 --save-to-vault 'Before the log'");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("Saved 2 lines to the vault."), std::string::npos) << result.out;
    ASSERT_EQ(sandbox().run("vault --export '" + (app() / "exported.json").string() + "'").exit_code, 0);
    const Json vault = read_json_document(app() / "exported.json").value_or(Json());
    ASSERT_EQ(vault["saved_lines"].size(), 2u) << result.err;
    EXPECT_EQ(vault["saved_lines"][0]["name"], "Before the log - Game 1 BEST");
}

TEST_F(GenerateCommand, AStoppedRunSavesNothing) {
    const auto result = cli("--lines 0 --systems 0 --save-to-vault");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_FALSE(fs::exists(app() / "line_vault.json"));
    EXPECT_FALSE(fs::exists(app() / "line_vault.sqlite3"));
}

}  // namespace
}  // namespace bv
