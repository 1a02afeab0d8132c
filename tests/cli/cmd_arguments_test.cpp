// Arguments as users type them: "--name=value", "--", a global --game, game names in
// any letter case, "-" for standard input and output.
#include <gtest/gtest.h>

#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"

namespace bv {
namespace {

// Fixture for running the command line with arguments written as in a shell. Each suite built on
// it creates one sandbox, resets it before every test and destroys it at the end. The derived
// fixtures use the same static pointer, which works because GoogleTest runs suites one after
// another.
class Arguments : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The list type is spelled out because make_unique cannot deduce a type from bare braces.
        sandbox_ = std::make_unique<test::CliSandbox>(std::initializer_list<const char*>{"data"});
    }
    static void TearDownTestSuite() { sandbox_.reset(); }
    // The arrow matters: this calls the sandbox's own reset(), whereas the dot in
    // TearDownTestSuite() empties the pointer and destroys the sandbox.
    void SetUp() override { sandbox_->reset(); }
    static test::ProcessResult cli(const std::string& args, const std::string& stdin_text = {}) {
        return sandbox_->run(args, {}, stdin_text);
    }
    static std::unique_ptr<test::CliSandbox> sandbox_;
};

std::unique_ptr<test::CliSandbox> Arguments::sandbox_;

// Two argument strings that must print the same; name becomes the last part of the test's name.
struct SameAsCase {
    const char* name;
    const char* typed;
    const char* canonical;
};

class SpelledAnotherWay : public Arguments, public testing::WithParamInterface<SameAsCase> {};

TEST_P(SpelledAnotherWay, GivesWhatTheCanonicalFormGives) {
    const auto typed = cli(GetParam().typed);
    const auto canonical = cli(GetParam().canonical);
    // The canonical form has to succeed first, otherwise two commands failing alike with empty
    // output would pass as equal.
    ASSERT_EQ(canonical.exit_code, 0) << canonical.err;
    EXPECT_EQ(typed.exit_code, 0) << typed.err;
    EXPECT_EQ(typed.out, canonical.out);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SpelledAnotherWay,
    testing::Values(SameAsCase{"value_after_an_equals_sign", "odds --game=Powerball --system-size=8",
                               "odds --game Powerball --system-size 8"},
                    SameAsCase{"game_before_the_verb", "--game Powerball odds", "odds --game Powerball"},
                    SameAsCase{"game_in_any_letter_case", "odds --game 'oz LOTTO'", "odds --game 'Oz Lotto'"},
                    SameAsCase{"game_without_its_blank", "--game=setforlife odds",
                               "odds --game 'Set for Life'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arguments, AMistypedGameIsAUsageErrorThatSuggestsTheGameAndListsThemAll) {
    const auto result = cli("odds --game powerbal");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("Unknown game: powerbal. Did you mean Powerball? The games are Saturday Lotto, "
                              "Weekday Windfall, Oz Lotto, Powerball, Set for Life."),
              std::string::npos)
        << result.err;
}

TEST_F(Arguments, ADoubleDashEndsTheOptions) {
    const auto result = cli("restore -- --yes");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Backup file not found: --yes\n");
}

TEST_F(Arguments, ADashReadsTheImportFromStandardInput) {
    const auto result =
        cli("import --game Powerball - --json", "Draw,Date,Numbers,Powerball\n1,2026-11-05,1 2 3,8\n");
    EXPECT_EQ(result.exit_code, 1);
    ASSERT_FALSE(result.out.empty()) << result.err;
    EXPECT_EQ(Json::parse(result.out)["rejected"].size(), 1u);
    EXPECT_EQ(result.err.rfind("Standard input is not a draw file", 0), 0u) << result.err;
}

TEST_F(Arguments, TheCsvGoesToStandardOutputForADashOrDevStdout) {
    for (const char* target : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(target);
        const auto result = cli(std::string("generate --systems 0 --csv ") + target);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out.rfind("Title,Type,Numbers,Bonus Label,Bonus Numbers,Score\r\n", 0), 0u)
            << result.out;
        EXPECT_EQ(result.out.find("Exported the run to"), std::string::npos);
    }
}

TEST_F(Arguments, APowerballInFullWidthDigitsIsANumber) {
    const auto result =
        cli("check --game Powerball --numbers '1 2 3 4 5 6 7' --powerball '\uff17' --offline");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Your Powerball: 07"), std::string::npos) << result.out;
}

struct RefusalCase {
    const char* name;
    const char* args;
    int exit_code;
    const char* message;
};

class Refused : public Arguments, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refused, SaysWhyAndExitsAsAUsageOrInputError) {
    const auto result = cli(GetParam().args);
    EXPECT_EQ(result.exit_code, GetParam().exit_code);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, Refused,
    testing::Values(RefusalCase{"powerball_without_a_number",
                                "check --game Powerball --numbers '1 2 3 4 5 6 7' --powerball x --offline", 1,
                                "Enter one Powerball number between 1 and 20, not 'x'."},
                    RefusalCase{
                        "two_powerballs",
                        "check --game Powerball --numbers '1 2 3 4 5 6 7' --powerball '7 8' --offline", 1,
                        "Enter only one Powerball number."},
                    RefusalCase{"a_system_of_no_numbers", "odds --system-size 0", 2,
                                "--system-size takes the numbers of a system entry, not 0"},
                    RefusalCase{"an_option_the_verb_lacks", "history --bogus", 2, "--bogus"},
                    RefusalCase{"an_option_without_its_value", "backup --output", 2, "--output"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
