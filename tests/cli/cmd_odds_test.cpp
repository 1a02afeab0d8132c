#include <gtest/gtest.h>

#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"

namespace bv {
namespace {

class OddsCommand : public test::CliSuite<OddsCommand> {
protected:
    static test::ProcessResult cli(const std::string& args) { return sandbox().run("odds " + args); }
};

TEST_F(OddsCommand, TextListsEveryDivisionOfOneLine) {
    const auto result = cli("--game 'Weekday Windfall'");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Odds of one line (Weekday Windfall):\n"
              "Division 1 (6 winning numbers): 1 in 8,145,060\n"
              "Division 2 (5 winning numbers + 1 supplementary): 1 in 678,755\n"
              "Division 3 (5 winning numbers): 1 in 36,689\n"
              "Division 4 (4 winning numbers): 1 in 732.8\n"
              "Division 5 (3 winning numbers + 1 or 2 supplementaries): 1 in 297.5\n"
              "Division 6 (1 or 2 winning numbers + 2 supplementaries): 1 in 143.9\n"
              "Any prize: 1 in 85.43\n");
}

TEST_F(OddsCommand, JsonOfASystemGivesItsLinesChancesAndExpectedWins) {
    const auto result = cli("--game 'Oz Lotto' --system-size 20 --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json document = parse_json_text(result.out).value_or(Json());
    EXPECT_EQ(document["system_size"], 20);
    EXPECT_EQ(document["lines"], 77520);
    ASSERT_EQ(document["divisions"].size(), 7u);
    EXPECT_NEAR(document["divisions"][0]["one_in"].get<double>(), 62891499.0 / 77520, 1e-6);
    EXPECT_NEAR(document["divisions"][0]["expected_lines"].get<double>(), 77520 / 62891499.0, 1e-12);
    EXPECT_GT(document["any_prize_probability"].get<double>(), 0.5);
}

TEST_F(OddsCommand, ASizeOutsideTheGameIsAUsageError) {
    for (const char* args : {"--system-size 5", "--system-size eight", "--game Powerball --system-size 36"}) {
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, 2) << args;
        EXPECT_EQ(result.out, "") << args;
    }
}

// An entry played with all 20 Powerballs always holds the drawn one: no division without
// the Powerball can be won, and each with it is as likely as its main numbers alone.
TEST_F(OddsCommand, AllPowerballsMakeEveryDivisionWithThePowerballTheOnlyOnes) {
    const auto result = cli("--game Powerball --system-size 8 --powerball all --json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Json odds = Json::parse(result.out);
    EXPECT_EQ(odds["lines"], 8 * 20);
    EXPECT_EQ(odds["all_powerballs"], true);
    // Division 1: the 7 winning numbers among the 8, C(8,7) of C(35,7) draws.
    EXPECT_NEAR(odds["divisions"][0]["one_in"].get<double>(), 6724520.0 / 8.0, 0.01);
    EXPECT_EQ(odds["divisions"][1]["probability"], 0.0) << "7 without the Powerball";
    const auto text = cli("--game Powerball --powerball all");
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Odds of one line with all Powerballs (Powerball, 20 lines):");
    EXPECT_EQ(cli("--game Powerball --powerball 5").exit_code, 2);
    EXPECT_EQ(cli("--game 'Oz Lotto' --powerball all").exit_code, 2);
}

}  // namespace
}  // namespace bv
