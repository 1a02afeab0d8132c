/*
 * Checks that a game's workbook is brought up to date with the latest official result. The seed
 * workbook is copied to a working copy when there is none, and only that copy is changed. The
 * clock is fixed at 5 January 2024, the day after the newest draw used here.
 */
#include "workflows/history_catch_up.h"

#include <gtest/gtest.h>

#include <chrono>

#include "common/http.h"
#include "history/excel_loader.h"
#include "history/workbook_fixtures.h"
#include "support/fake_clock.h"
#include "support/official_records.h"

namespace bv {
namespace {

namespace cells = test::cells;

// One stored Powerball draw, 1499 of Thursday 28 December 2023.
test::ZipEntries one_draw_workbook() {
    // The columns are draw number, date, main numbers and Powerball; 45288 is the spreadsheet day
    // number of 28 December 2023.
    return test::minimal_workbook(cells::header_row() +
                                  cells::row(2, "<c r=\"A2\"><v>1499</v></c>" + cells::date("B2", 45288) +
                                                    cells::text("C2", "8,9,10,11,12,13,14") +
                                                    cells::text("D2", "2")));
}

// The draw right after the stored one: nothing is missing, so nothing is fetched.
LatestResult next_draw() {
    return test::latest_result_of(Json{{"draw_number", 1500},
                                       {"draw_date", "2024-01-04T00:00:00Z"},
                                       {"main_numbers", {3, 12, 19, 24, 28, 33, 35}},
                                       {"secondary_numbers", {7}}});
}

class CatchUp : public ::testing::Test {
protected:
    test::FakeClock clock{std::chrono::sys_days{std::chrono::year{2024} / 1 / 5}};
    test::SeedWorkspace workspace;
    OfficialSources sources;

    CatchUpOutcome catch_up(std::string_view game, const LatestResult& latest) {
        return catch_up_to_latest_result(current_workspace(), game, latest, sources, default_http_client());
    }
};

// The first two calls must give up before reading the workbook, whose content is not a valid one.
// The third has a usable result but no file for its game.
TEST_F(CatchUp, NeedsALatestResultWithNumbersAndAWorkbook) {
    test::write_text_file(workspace.working("Powerball.xlsx"), "damaged, but never opened");
    EXPECT_FALSE(catch_up("Powerball", LatestResult{}).latest_added);
    LatestResult no_numbers = next_draw();
    no_numbers.main_numbers.clear();
    EXPECT_FALSE(catch_up("Powerball", no_numbers).latest_added);
    EXPECT_FALSE(catch_up("Oz Lotto", next_draw()).latest_added) << "no working copy and no seed";
}

// The two rows at the end are draw 1499 from the seed and the added 1500. Comparing the seed's
// bytes before and after shows that it was only read.
TEST_F(CatchUp, SeedsTheWorkingCopyAndWritesIntoItLeavingTheSeed) {
    test::write_zip(workspace.seed("Powerball.xlsx"), one_draw_workbook());
    const std::string seed_before = test::read_text_file(workspace.seed("Powerball.xlsx"));
    const CatchUpOutcome outcome = catch_up("Powerball", next_draw());
    EXPECT_TRUE(outcome.latest_added) << outcome.note;
    EXPECT_EQ(outcome.added, 1u);
    EXPECT_EQ(test::read_text_file(workspace.seed("Powerball.xlsx")), seed_before);
    EXPECT_EQ(read_workbook_rows(workspace.working("Powerball.xlsx"), "Powerball").size(), 2u);
}

}  // namespace
}  // namespace bv
