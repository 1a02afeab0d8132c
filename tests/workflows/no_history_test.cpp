// A game without usable draws says so wherever its figures are shown; one with draws
// (every shipped workbook now) is worked on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "history/game_history.h"
#include "support/temp_dir.h"
#include "workflows/generation_run.h"
#include "workflows/number_check.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

const std::string NOTICE =
    "No usable draws for Set for Life: its numbers come from the flat range 1 to 44, not from past results.";

class SetForLifeHistory : public testing::Test {
protected:
    fs::path workbook() const { return workspace_.root() / "data" / "SetForLife.xlsx"; }

    void write_header_only_workbook() const {
        fs::create_directories(workbook().parent_path());
        const auto made = test::run_process(std::string(BV_PYTHON3) +
                                            " -c 'import sys, openpyxl\n"
                                            "wb = openpyxl.Workbook()\n"
                                            "wb.active.append([\"Draw#\", \"Date\", \"Winning Numbers\", "
                                            "\"Supplementary\"])\n"
                                            "wb.save(sys.argv[1])' '" +
                                            workbook().string() + "'");
        ASSERT_EQ(made.exit_code, 0) << made.err;
    }

    GenerationChoices choices() const {
        GenerationChoices choices;
        choices.game = "Set for Life";
        return choices;
    }

    test::ScopedWorkspace workspace_;
};

TEST_F(SetForLifeHistory, AnEmptyWorkbookIsNamedInTheRunTheCheckAndTheSnapshot) {
    write_header_only_workbook();
    const GenerationRun run = perform_generation_run(workspace_.workspace(), choices());
    ASSERT_FALSE(run.failure) << *run.failure;
    EXPECT_EQ(run.report.status, NOTICE);
    EXPECT_NE(run.report.analytics_snapshot.find(NOTICE), std::string::npos) << run.report.analytics_snapshot;

    const NumberCheck check = perform_number_check(
        workspace_.workspace(), "Set for Life", validate_number_entry("Set for Life", "1 2 3 4 5 6 7"), {});
    EXPECT_EQ(check.report.status,
              "Checked your numbers against 0 historical draws using history only. " + NOTICE);
    EXPECT_NE(check.report.analytics_snapshot.find(NOTICE), std::string::npos);
}

TEST_F(SetForLifeHistory, TheShippedWorkbookGivesARunOnRealDraws) {
    fs::create_directories(workbook().parent_path());
    fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / "SetForLife.xlsx", workbook());
    const GenerationRun run = perform_generation_run(workspace_.workspace(), choices());
    ASSERT_FALSE(run.failure) << *run.failure;
    ASSERT_TRUE(run.inputs);
    EXPECT_EQ(run.inputs->draws.size(), 2413u);
    EXPECT_EQ(run.report.status, "");
    EXPECT_EQ(run.report.analytics_snapshot.find("No usable draws"), std::string::npos);
}

}  // namespace
}  // namespace bv
