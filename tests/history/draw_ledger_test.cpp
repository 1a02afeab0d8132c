/*
 * Checks the rules that keep a stored draw history true, for single draws and for whole lists.
 * draw_admission_problem judges a new draw against the stored ones and a given current day, and
 * returns an empty text or the reason for refusal; off_schedule_warning only remarks on an unusual
 * weekday. verify_ledger goes through rows already stored and sorts their faults into gaps,
 * duplicates, conflicts and wrong order. The last tests cover the readers that feed a history:
 * range answers, CSV text and workbooks.
 */
#include "history/draw_ledger.h"

#include <gtest/gtest.h>

#include "history/excel_loader.h"
#include "history/history_import.h"
#include "history/workbook_fixtures.h"
#include "official/draw_range.h"
#include "support/official_records.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Gives a row the shape Powerball needs, seven main numbers and one secondary, so a test states
// only the number and date it is about.
DrawRecord powerball(std::int64_t number, const char* date, Numbers main = {1, 2, 3, 4, 5, 6, 7}) {
    return DrawRecord{number, date, std::move(main), {8}};
}

// Powerball 1587 to 1589 as shipped (weekly, on Thursdays).
std::map<std::int64_t, DrawRecord> shipped_tail() {
    return {{1587, powerball(1587, "2026-10-15")},
            {1588, powerball(1588, "2026-10-22")},
            {1589, powerball(1589, "2026-10-29")}};
}

TEST(DrawSeries, SaturdayLottoNumbersEverySecondDrawTheOthersEveryDraw) {
    EXPECT_TRUE(in_draw_series("Saturday Lotto", 4723));
    EXPECT_FALSE(in_draw_series("Saturday Lotto", 4724));
    EXPECT_TRUE(in_draw_series("Powerball", 1590));
    EXPECT_FALSE(in_draw_series("Powerball", 0));
    // Both ends of the range count, but only numbers of the series: between 4716 and 4726 these
    // are 4717, 4719, 4721, 4723 and 4725, less the two that are stored. The even ends are not
    // reported as missing.
    EXPECT_EQ(missing_draw_numbers("Saturday Lotto", {4717, 4723}, 4716, 4726),
              (std::vector<std::int64_t>{4719, 4721, 4725}));
    EXPECT_EQ(missing_draw_numbers("Set for Life", {10, 12}, 10, 13), (std::vector<std::int64_t>{11, 13}));
}

struct AdmissionCase {
    const char* name;
    DrawRecord draw;
    std::string problem;  // empty: admitted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AdmissionCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const AdmissionCase& value, std::ostream* out) {
    *out << value.name;
}

class Admission : public ::testing::TestWithParam<AdmissionCase> {};

// The current day is passed in as 2026-12-20, so the results do not change with the clock.
TEST_P(Admission, TakesOnlyDrawsThatCanBeTrue) {
    EXPECT_EQ(draw_admission_problem("Powerball", shipped_tail(), GetParam().draw, "2026-12-20"),
              GetParam().problem);
}

// The limits in the messages can be traced from draw 1589 of 2026-10-29. One week later, on
// 2026-11-05, the limit is 1589 + 1 + 4 = 1594; by 2026-12-20 seven whole weeks have passed and it
// is 1589 + 7 + 4 = 1600. A draw without a date is measured against the current day. Draw 1598
// stays under the limit, so only its date, two days ahead, refuses it. Draw 1586 is older than all
// stored draws and still admitted, because its date fits before that of 1587.
INSTANTIATE_TEST_SUITE_P(
    Table, Admission,
    ::testing::Values(
        AdmissionCase{"the_next_draw", powerball(1590, "2026-11-05"), ""},
        AdmissionCase{"a_few_weeks_on", powerball(1596, "2026-12-17"), ""},
        AdmissionCase{"a_hole_between_its_neighbours", powerball(1586, "2026-10-08"), ""},
        AdmissionCase{"a_typo_far_beyond_the_pace", powerball(15900, "2026-11-05"),
                      "draw 15900 is far beyond the draws Powerball can have reached by 2026-11-05 (at most "
                      "1594)"},
        AdmissionCase{
            "an_undated_number_far_beyond_today",
            DrawRecord{1000000000000000, "", {1, 2, 3, 4, 5, 6, 7}, {8}},
            "draw 1000000000000000 is far beyond the draws Powerball can have reached by 2026-12-20 (at "
            "most 1600)"},
        AdmissionCase{"dated_before_the_previous_draw", powerball(1590, "2026-10-28"),
                      "draw 1590 is dated 2026-10-28, not after draw 1589 of 2026-10-29"},
        // Matched by number alone, a new draw on a stored draw's date is no conflict: the
        // date rule refuses it, since none of the games draws twice a day.
        AdmissionCase{"dated_like_the_previous_draw", powerball(1590, "2026-10-29"),
                      "draw 1590 is dated 2026-10-29, not after draw 1589 of 2026-10-29"},
        AdmissionCase{"dated_after_the_next_draw", powerball(1586, "2026-10-16"),
                      "draw 1586 is dated 2026-10-16, not before draw 1587 of 2026-10-15"},
        AdmissionCase{"more_than_a_day_in_the_future", powerball(1598, "2026-12-22"),
                      "draw 1598 is dated 2026-12-22, more than a day after 2026-12-20"},
        AdmissionCase{"draw_number_zero", DrawRecord{0, "", {1, 2, 3, 4, 5, 6, 7}, {8}},
                      "draw number 0 is not a draw number"},
        AdmissionCase{"a_row_of_another_game", DrawRecord{1590, "2026-11-05", {1, 2, 3, 4, 5, 6}, {7, 8}},
                      "6 main numbers; Powerball draws 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both draws carry the same date and numbers, a week after the stored one, so only the draw number
// can decide between them.
TEST(Admission, SaturdayLottoTakesOnlyItsOwnSeries) {
    const std::map<std::int64_t, DrawRecord> stored = {
        {4723, DrawRecord{4723, "2026-10-24", {1, 2, 3, 4, 5, 6}, {7, 8}}}};
    EXPECT_EQ(
        draw_admission_problem("Saturday Lotto", stored,
                               DrawRecord{4725, "2026-10-31", {1, 2, 3, 4, 5, 6}, {7, 8}}, "2026-12-20"),
        "");
    EXPECT_EQ(
        draw_admission_problem("Saturday Lotto", stored,
                               DrawRecord{4724, "2026-10-31", {1, 2, 3, 4, 5, 6}, {7, 8}}, "2026-12-20"),
        "draw 4724 is not a Saturday Lotto draw number; its draws are every second number");
}

// The same record goes through both functions: the weekday produces a warning, while admission
// returns an empty text, since the date still follows draw 4219 and is not in the future.
TEST(OffSchedule, ANewYearsEveFridayIsWarnedAboutNotRefused) {
    const DrawRecord friday{4221, "2021-12-31", {1, 2, 3, 4, 5, 6}, {7, 8}};
    EXPECT_EQ(off_schedule_warning("Saturday Lotto", friday),
              "draw 4221 of 2021-12-31 fell on a Friday, not on a usual Saturday Lotto draw day");
    EXPECT_EQ(off_schedule_warning("Saturday Lotto", DrawRecord{4223, "2022-01-08", {}, {}}), "");
    EXPECT_EQ(draw_admission_problem("Saturday Lotto", {{4219, DrawRecord{4219, "2021-12-25", {}, {}}}},
                                     friday, "2022-01-01"),
              "");
}

// Rows are judged by their place in the list and by their number. Draw 1587 stands after 1588, so
// it is out of order but not missing. Draw 1589 is compared with 1588, its neighbour by number,
// and not with 1587 in the row before it; otherwise its date would pass.
TEST(VerifyLedger, NamesEveryFaultOfAStoredHistory) {
    const std::vector<DrawRecord> rows = {
        powerball(1580, "2026-08-27"),
        powerball(1581, "2026-09-03"),
        powerball(1584, "2026-09-24"),                         // 1582 and 1583 missing
        powerball(1581, "2026-09-03"),                         // the same draw again
        powerball(1585, "2026-10-01", {2, 3, 4, 5, 6, 7, 8}),  // 1586 missing
        powerball(1585, "2026-10-01", {9, 3, 4, 5, 6, 7, 8}),  // other numbers
        powerball(1588, "2026-10-22"),
        powerball(1587, "2026-10-15"),   // out of order
        powerball(1589, "2026-10-22")};  // dated like 1588
    const LedgerReport report = verify_ledger("Powerball", rows);
    // Fatal, because the lines below index into the list. Neighbouring missing draws form one gap,
    // so 1582 and 1583 are one entry with a count of 2, and missing() adds up 2 + 1 = 3.
    ASSERT_EQ(report.gaps.size(), 2u);
    EXPECT_EQ(report.gaps[0].first, 1582);
    EXPECT_EQ(report.gaps[0].last, 1583);
    EXPECT_EQ(report.gaps[0].count, 2u);
    EXPECT_EQ(report.gaps[1].first, 1586);
    EXPECT_EQ(report.missing(), 3u);
    EXPECT_EQ(report.duplicates, (std::vector<std::string>{"draw 1581 stands in two rows"}));
    EXPECT_EQ(report.conflicts,
              (std::vector<std::string>{"draw 1585 stands in two rows with other numbers: 02 03 "
                                        "04 05 06 07 08 and 09 03 04 05 06 07 08"}));
    EXPECT_EQ(
        report.out_of_order,
        (std::vector<std::string>{"draw 1587 stands after draw 1588",
                                  "draw 1589 of 2026-10-22 is not dated after draw 1588 of 2026-10-22"}));
    EXPECT_FALSE(report.whole());
    // A history may start at any draw: gaps are looked for between the stored draws, not from draw
    // 1.
    EXPECT_TRUE(
        verify_ledger("Powerball", {powerball(1588, "2026-10-22"), powerball(1589, "2026-10-29")}).whole());
}

// An answer that lists a draw twice keeps it once; listed twice with other numbers it is
// not trusted at all.
TEST(DrawRangeAnswer, KeepsADrawListedTwiceOnce) {
    const Json draw = Json::parse(R"({"DrawNumber": 1590, "DrawDate": "2026-11-05T00:00:00",
                                      "PrimaryNumbers": [1, 2, 3, 4, 5, 6, 7], "SecondaryNumbers": [8]})");
    Json other = draw;
    // Only the secondary number differs, so the comparison of repeated draws has to include it.
    // The two rows then give one rejection, not two.
    other["SecondaryNumbers"] = Json::array({9});
    const auto twice = read_draw_range_answer("Powerball", Json{{"Draws", {draw, draw}}}.dump(), 1590, 1590);
    EXPECT_EQ(twice.draws.size(), 1u);
    EXPECT_TRUE(twice.rejected.empty());
    const auto contradicting =
        read_draw_range_answer("Powerball", Json{{"Draws", {draw, other}}}.dump(), 1590, 1590);
    EXPECT_TRUE(contradicting.draws.empty());
    ASSERT_EQ(contradicting.rejected.size(), 1u);
    EXPECT_EQ(contradicting.rejected[0].reason, "answered twice with other numbers");
}

// Draw number 0 is nobody's draw, whichever reader meets it.
TEST(DrawNumberZero, IsRefusedWhereverDrawNumbersAreRead) {
    // The row is kept without a draw number and with its problem text, so the fault can be shown
    // rather than the row silently vanishing.
    const auto csv = parse_history_csv("0,2026-11-05,1 2 3 4 5 6 7,8\n", "Powerball");
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_FALSE(csv[0].draw.draw_number);
    EXPECT_EQ(csv[0].problem, "the draw number \"0\" is not a whole number");

    const Json zero = Json::parse(R"({"DrawNumber": 0, "DrawDate": "2026-11-05T00:00:00",
                                     "PrimaryNumbers": [1, 2, 3, 4, 5, 6, 7], "SecondaryNumbers": [8]})");
    EXPECT_TRUE(read_draw_range_answer("Powerball", Json{{"Draws", {zero}}}.dump(), 1, 50).draws.empty());

    test::TempDir dir;
    const fs::path book = dir / "book.xlsx";
    // A2 is the draw number cell of the shipped layout. The numbers beside it are valid for
    // Powerball, so the zero is the only thing wrong with the row.
    test::write_zip(book,
                    test::minimal_workbook(test::cells::header_row() +
                                           test::cells::row(2, test::cells::number("A2", "0") +
                                                                   test::cells::text("C2", "1,2,3,4,5,6,7") +
                                                                   test::cells::number("D2", "8"))));
    const auto rows = read_workbook_rows(book, "Powerball");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].draw.draw_number);
    EXPECT_FALSE(rows[0].problem.empty());
    // Writing refuses the zero as well, with an exception, because here there is no row that could
    // carry a problem text.
    EXPECT_THROW(append_latest_result_to_workbook(
                     book, test::latest_result_of(Json{{"draw_number", 0},
                                                       {"main_numbers", {1, 2, 3, 4, 5, 6, 7}},
                                                       {"secondary_numbers", {8}}})),
                 ValueError);
}

}  // namespace
}  // namespace bv
