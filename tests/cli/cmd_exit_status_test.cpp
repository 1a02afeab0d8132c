// What the exit status and the streams tell a script about a run that went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/cli_sandbox.h"

namespace bv {
namespace {

class ExitStatus : public test::CliSuite<ExitStatus> {
protected:
    // No verb is put in front, so args must begin with the verb or a global option.
    static test::ProcessResult cli(const std::string& args, const std::string& environment = {}) {
        return sandbox().run(args, environment);
    }
};

// Port 9 of the loopback refuses every connection at once.
const std::string UNREACHABLE =
    "BALLVANE_SITE_URL=http://127.0.0.1:9 BALLVANE_RESULTS_API_URL=http://127.0.0.1:9";

TEST_F(ExitStatus, AnOfficialFetchWhoseEveryRequestFailedPrintsTheRecordAndExitsOne) {
    for (const char* format : {"", " --json"}) {
        SCOPED_TRACE(format);
        const auto result = cli(std::string("official --game Powerball") + format, UNREACHABLE);
        EXPECT_EQ(result.exit_code, 1);
        // The record still goes to stdout on failure; only the reason goes to stderr.
        EXPECT_NE(result.out.find("error"), std::string::npos) << result.out;
        // rfind with position 0 can match only at the very start, so this tests a prefix.
        EXPECT_EQ(result.err.rfind("No official data arrived for Powerball: ", 0), 0u) << result.err;
    }
}

TEST_F(ExitStatus, AnOutputThatCannotBeWrittenIsAFailureWithAMessage) {
    // On Linux /dev/full opens normally but fails each write with "no space left". Buffered output
    // may meet that error only when flushed, so success cannot be reported before then.
    const auto result = cli("history --json > /dev/full");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "ballvane-cli: could not write the output: No space left on device\n");
}

TEST_F(ExitStatus, VersionNamesTheProgram) {
    const auto result = cli("--version");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.rfind("ballvane-cli ", 0), 0u) << result.out;
    // The first newline is also the last character, so the output is exactly one line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
}

}  // namespace
}  // namespace bv
