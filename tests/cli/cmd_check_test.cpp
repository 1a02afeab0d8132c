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
class CheckCommand : public testing::Test {
protected:
    static void SetUpTestSuite() { sandbox_ = std::make_unique<test::CliSandbox>(); }
    static void TearDownTestSuite() { sandbox_.reset(); }
    void SetUp() override { sandbox_->reset(); }

    static fs::path app() { return sandbox_->app(); }
    static test::ProcessResult cli(const std::string& args) { return sandbox_->run("check " + args); }
    static bool logged() { return fs::exists(app() / "auto_history.json"); }

    static std::unique_ptr<test::CliSandbox> sandbox_;
};

std::unique_ptr<test::CliSandbox> CheckCommand::sandbox_;

TEST_F(CheckCommand, PrintsTheCardsTheSummaryTheSnapshotAndTheStatus) {
    const auto result = cli("--numbers '38,3 12;18-24 31'");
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
    const auto result = cli("--game Powerball --numbers '2 9 14 20 27 31 35' --powerball 15 --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = parse_json_text(result.out).value_or(Json());
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "status", "sections", "results", "dna_cards",
                                              "analytics_snapshot", "summary"}));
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
                    "Powerball must stay between 1 and 20."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckCommand, MissingNumbersIsAUsageError) {
    const auto result = cli("--game Powerball");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("--numbers"), std::string::npos);
    EXPECT_FALSE(logged());
}

}  // namespace
}  // namespace bv
