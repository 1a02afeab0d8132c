#include "history/history_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "history/excel_loader.h"
#include "history/workbook_fixtures.h"
#include "history/workbook_sync.h"
#include "support/official_records.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
namespace cells = bv::test::cells;
using bv::test::minimal_workbook;
using bv::test::SeedWorkspace;

DrawRecord draw(std::optional<std::int64_t> number, std::string date, Numbers main, Numbers secondary) {
    return DrawRecord{number, std::move(date), std::move(main), std::move(secondary)};
}

// ---- Reading CSV files ---------------------------------------------------------------------

struct CsvCase {
    const char* name;
    const char* game;
    std::string text;
    std::vector<SourceRow> expected;
};

void PrintTo(const CsvCase& value, std::ostream* out) {
    *out << value.name;
}

class HistoryCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(HistoryCsv, ReadsEachRowOrSaysWhyNot) {
    const auto& param = GetParam();
    const auto rows = parse_history_csv(param.text, param.game);
    ASSERT_EQ(rows.size(), param.expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line, param.expected[i].line) << "row " << i;
        EXPECT_EQ(rows[i].problem, param.expected[i].problem) << "row " << i;
        if (param.expected[i].problem.empty()) {
            EXPECT_EQ(rows[i].draw, param.expected[i].draw) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryCsv,
    ::testing::Values(
        CsvCase{"shared_seed_columns_keep_the_drawn_order",
                "Set for Life",
                "product,draw_number,draw_date,primary,secondary,div1_winners,div1_dividend\n"
                "SetForLife744,1691,2020-03-23,17 38 19 8 10 44 4,16 9,0,0.0\n",
                {{2, draw(1691, "2020-03-23", {17, 38, 19, 8, 10, 44, 4}, {16, 9}), ""}}},
        CsvCase{"simple_form_with_header_and_list_fields",
                "Saturday Lotto",
                "Draw,Date,Numbers,Supplementary\n4700,06/09/2026,\"1, 5, 10, 20, 30, 40\",\"7,8\"\n",
                {{2, draw(4700, "2026-09-06", {1, 5, 10, 20, 30, 40}, {7, 8}), ""}}},
        CsvCase{"simple_form_without_header_and_a_field_per_number",
                "Powerball",
                "1589,2026-10-29,3,14,34,31,27,5,7,1\n",
                {{1, draw(1589, "2026-10-29", {3, 14, 34, 31, 27, 5, 7}, {1}), ""}}},
        CsvCase{"byte_order_mark_crlf_and_a_blank_line",
                "Saturday Lotto",
                "\xEF\xBB\xBF"
                "draw,date,main,supp\r\n4700,Sat 6 Sep 2026,1 5 10 20 30 40,7 8\r\n\r\n"
                "4702,\"13 September, 2026\",2 6 11 21 31 41,9 12\r\n",
                {{2, draw(4700, "2026-09-06", {1, 5, 10, 20, 30, 40}, {7, 8}), ""},
                 {4, draw(4702, "2026-09-13", {2, 6, 11, 21, 31, 41}, {9, 12}), ""}}},
        CsvCase{"lists_read_as_workbook_cells_read_them",
                "Saturday Lotto",
                "Draw,Date,Numbers,Supplementary\n"
                "4700,2026-09-06,\"1,\u00a05,10,20,30,\uff14\uff10\",7\u00a08\n"
                "4701,2026-09-07,\"1,,5,10,20,30,40\",7 8\n",
                {{2, draw(4700, "2026-09-06", {1, 5, 10, 20, 30, 40}, {7, 8}), ""},
                 {3, {}, "\"1,,5,10,20,30,40\" is not a list of numbers"}}},
        CsvCase{"unreadable_rows_say_why",
                "Saturday Lotto",
                "Draw,Date,Numbers,Supplementary\n"
                "47x0,2026-09-06,1 5 10 20 30 40,7 8\n"
                "4700,2026-02-30,1 5 10 20 30 40,7 8\n"
                "4700,2026-09-06,1 5 ten 20 30 40,7 8\n"
                "4700,2026-09-06\n",
                {{2, {}, "the draw number \"47x0\" is not a whole number"},
                 {3, {}, "the date \"2026-02-30\" is not a date"},
                 {4, {}, "\"1 5 ten 20 30 40\" is not a list of numbers"},
                 {5, {}, "expected a draw number, a date and the numbers, found 2 fields"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Checking draws against the game ------------------------------------------------------

struct ProblemCase {
    const char* name;
    const char* game;
    DrawRecord draw;
    std::string reason;
};

void PrintTo(const ProblemCase& value, std::ostream* out) {
    *out << value.name;
}

class DrawProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(DrawProblems, NameTheFirstBrokenRule) {
    EXPECT_EQ(draw_problem(GetParam().game, GetParam().draw), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawProblems,
    ::testing::Values(
        ProblemCase{"a_good_draw", "Oz Lotto", draw(1474, "", {1, 2, 3, 4, 5, 6, 47}, {8, 9, 10}), ""},
        ProblemCase{"too_few_mains", "Saturday Lotto", draw(4700, "", {1, 2, 3, 4, 5}, {7, 8}),
                    "5 main numbers; Saturday Lotto draws 6"},
        ProblemCase{"main_out_of_range", "Saturday Lotto", draw(4700, "", {1, 2, 3, 4, 5, 46}, {7, 8}),
                    "main number 46 is outside 1 to 45"},
        ProblemCase{"repeated_main", "Saturday Lotto", draw(4700, "", {1, 2, 3, 4, 5, 5}, {7, 8}),
                    "main number 5 appears twice"},
        ProblemCase{"supplementary_among_mains", "Saturday Lotto", draw(4700, "", {1, 2, 3, 4, 5, 6}, {6, 8}),
                    "supplementary number 6 is also a main number"},
        ProblemCase{"missing_supplementary", "Set for Life", draw(1700, "", {1, 2, 3, 4, 5, 6, 7}, {8}),
                    "expected 2 supplementary numbers, found 1"},
        ProblemCase{"powerball_out_of_range", "Powerball", draw(1500, "", {1, 2, 3, 4, 5, 6, 7}, {21}),
                    "Powerball 21 is outside 1 to 20"},
        ProblemCase{"powerball_may_repeat_a_main", "Powerball", draw(1500, "", {1, 2, 3, 4, 5, 6, 7}, {7}),
                    ""},
        ProblemCase{
            "older_oz_lotto_matrix_by_number", "Oz Lotto", draw(1473, "", {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10}),
            "drawn before the current 7 from 47 with 3 supplementaries format, which began with draw 1474 "
            "on 2022-05-17"},
        ProblemCase{
            "older_powerball_matrix_by_date", "Powerball", draw({}, "2018-04-12", {1, 2, 3, 4, 5, 6, 7}, {1}),
            "drawn before the current 7 from 35 with a Powerball from 1 to 20 format, which began with "
            "draw 1144 on 2018-04-19"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Merging into the workbook --------------------------------------------------------------

// Saturday Lotto draws 4709 and 4711 with text dates, as the appender writes them.
test::ZipEntries saturday_workbook() {
    return minimal_workbook(
        cells::header_row() +
        cells::row(2, cells::number("A2", "4709") + cells::text("B2", "Sat, 5 Sep 2026") +
                          cells::text("C2", "1,5,10,20,30,40") + cells::text("D2", "7,8")) +
        cells::row(3, cells::number("A3", "4711") + cells::text("B3", "Sat, 12 Sep 2026") +
                          cells::text("C3", "2,6,11,21,31,41") + cells::text("D3", "9,12")));
}

std::vector<DrawRecord> stored(const fs::path& workbook, const char* game) {
    std::vector<DrawRecord> out;
    for (const auto& row : read_workbook_rows(workbook, game))
        out.push_back(row.draw);
    return out;
}

std::vector<SourceRow> csv_rows(const std::string& text, const char* game = "Saturday Lotto") {
    return parse_history_csv(text, game);
}

TEST(HistoryImport, InsertsNewDrawsInTheirPlacesAndReportsTheRest) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Saturday.xlsx");
    test::write_zip(workbook, saturday_workbook());
    const auto before = test::read_zip(workbook);

    const auto summary =
        merge_rows_into_workbook(workbook, "Saturday Lotto",
                                 csv_rows("Draw,Date,Numbers,Supplementary\n"
                                          "4715,2026-09-26,3 7 12 22 32 42,1 2\n"   // new, newest first
                                          "4713,2026-09-19,4 8 13 23 33 43,5 6\n"   // new
                                          "4709,2026-09-05,40 30 20 10 5 1,8 7\n"   // same, other order
                                          "4711,2026-09-12,2 6 11 21 31 44,9 12\n"  // other numbers
                                          "4713,2026-09-19,4 8 13 23 33 43,5 6\n"   // twice in the file
                                          "4707,2026-08-29,1 2 3 4 5 6,7 8\n"  // before the first: goes first
                                          "4717,2026-10-03,1 2 3 4 5,7 8\n"));  // five mains
    EXPECT_EQ(summary.added, 3u);
    EXPECT_EQ(summary.already_present, 1u);
    ASSERT_EQ(summary.conflicts.size(), 1u);
    EXPECT_EQ(summary.conflicts[0].line, 5u);
    EXPECT_EQ(summary.conflicts[0].reason,
              "draw 4711: the workbook holds 02 06 11 21 31 41 + 09 12, not 02 06 11 21 31 44 + 09 12");
    ASSERT_EQ(summary.rejected.size(), 2u);
    EXPECT_EQ(summary.rejected[0].line, 6u);
    EXPECT_EQ(summary.rejected[0].reason, "draw 4713 is given twice in this file (first on line 3)");
    EXPECT_EQ(summary.rejected[1].line, 8u);
    EXPECT_EQ(summary.rejected[1].reason, "5 main numbers; Saturday Lotto draws 6");
    EXPECT_EQ(describe_import_summary(summary), "3 added, 1 already present, 1 conflict, 2 rejected.");

    EXPECT_EQ(stored(workbook, "Saturday Lotto"),
              (std::vector<DrawRecord>{draw(4707, "2026-08-29", {1, 2, 3, 4, 5, 6}, {7, 8}),
                                       draw(4709, "2026-09-05", {1, 5, 10, 20, 30, 40}, {7, 8}),
                                       draw(4711, "2026-09-12", {2, 6, 11, 21, 31, 41}, {9, 12}),
                                       draw(4713, "2026-09-19", {4, 8, 13, 23, 33, 43}, {5, 6}),
                                       draw(4715, "2026-09-26", {3, 7, 12, 22, 32, 42}, {1, 2})}));
    const auto after = test::read_zip(workbook);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, content] : before) {
        if (name != "xl/worksheets/sheet1.xml") {
            EXPECT_TRUE(after.at(name) == content) << name << " changed";
        }
    }
}

// A file that gives one new draw twice with other numbers cannot be trusted for it: both
// are reported and neither is written, however the rows are ordered.
TEST(HistoryImport, ADrawGivenTwiceWithOtherNumbersIsAConflictAndNotWritten) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Saturday.xlsx");
    test::write_zip(workbook, saturday_workbook());
    const auto summary = merge_rows_into_workbook(workbook, "Saturday Lotto",
                                                  csv_rows("4713,2026-09-19,4 8 13 23 33 43,5 6\n"
                                                           "4713,2026-09-19,4 8 13 23 33 44,5 6\n"));
    EXPECT_EQ(summary.added, 0u);
    EXPECT_EQ(summary.already_present, 0u);
    ASSERT_EQ(summary.conflicts.size(), 1u);
    EXPECT_EQ(summary.conflicts[0].reason,
              "draw 4713 is given twice in this file with other numbers: line 1 has 04 08 13 23 33 43 + 05 "
              "06, this "
              "line 04 08 13 23 33 44 + 05 06");
    EXPECT_EQ(stored(workbook, "Saturday Lotto").size(), 2u);
}

// A new numbered draw is matched by its number alone: dated like a stored draw it is no
// conflict, only refused by the date rule (no game draws twice a day).
TEST(HistoryImport, ANewDrawDatedLikeAStoredOneIsNoConflict) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Saturday.xlsx");
    test::write_zip(workbook, saturday_workbook());
    const auto summary = merge_rows_into_workbook(workbook, "Saturday Lotto",
                                                  csv_rows("4713,2026-09-12,3 7 12 22 32 42,1 2\n"));
    EXPECT_TRUE(summary.conflicts.empty());
    ASSERT_EQ(summary.rejected.size(), 1u);
    EXPECT_EQ(summary.rejected[0].reason, "draw 4713 is dated 2026-09-12, not after draw 4711 of 2026-09-12");
}

TEST(HistoryImport, MatchesDrawsWithoutNumbersByDateAndNumbers) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Saturday.xlsx");
    // An older working copy: dates as date cells, no draw numbers.
    test::write_zip(
        workbook,
        minimal_workbook(cells::header_row() +
                         cells::row(2, cells::date("B2", 45668) + cells::text("C2", "6,8,18,19,29,38") +
                                           cells::text("D2", "3,40")) +
                         cells::row(3, cells::date("B3", 45675) + cells::text("C3", "1,2,3,4,5,6") +
                                           cells::text("D3", "7,8"))));
    const auto summary = merge_rows_into_workbook(workbook, "Saturday Lotto",
                                                  csv_rows("4537,2025-01-11,38 29 19 18 8 6,40 3\n"
                                                           "4539,2025-01-18,1 2 3 4 5 7,9 8\n"
                                                           "4541,2025-01-25,11 12 13 14 15 16,17 18\n"));
    EXPECT_EQ(summary.already_present, 1u);
    ASSERT_EQ(summary.conflicts.size(), 1u);
    EXPECT_EQ(
        summary.conflicts[0].reason,
        "the draw of 2025-01-18: the workbook holds 01 02 03 04 05 06 + 07 08, the file 01 02 03 04 05 07 + "
        "09 08");
    EXPECT_EQ(summary.added, 1u);
    EXPECT_EQ(stored(workbook, "Saturday Lotto").back(),
              draw(4541, "2025-01-25", {11, 12, 13, 14, 15, 16}, {17, 18}));
}

TEST(HistoryImport, ReadsAnotherProgramsWorkbookWithANumberInEachCell) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Powerball.xlsx");
    test::write_zip(workbook, minimal_workbook(cells::header_row()));
    test::TempDir dir;
    const fs::path other = dir / "results.xlsx";
    test::run_openpyxl(other, R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Results"
ws.append(["Draw Number", "Draw Date"] + [f"Ball {i}" for i in range(1, 8)] + ["Powerball", "Division 1 Prize"])
ws.append([1589, datetime.datetime(2026, 10, 29), 3, 14, 34, 31, 27, 5, 7, 1, 0.0])
ws.append([1588, datetime.datetime(2026, 10, 22), 9, 2, 35, 18, 23, 11, 30, 20, 30000000.0])
ws.append([1587, "15/10/2026", 1, 2, 3, 4, 5, 6, 36, 4, 0.0])
wb.save(path)
)");
    const auto summary = import_history_file(current_workspace(), "Powerball", other);
    EXPECT_EQ(summary.added, 2u);
    ASSERT_EQ(summary.rejected.size(), 1u);
    EXPECT_EQ(summary.rejected[0].line, 4u);
    EXPECT_EQ(summary.rejected[0].reason, "main number 36 is outside 1 to 35");
    EXPECT_EQ(stored(workbook, "Powerball"),
              (std::vector<DrawRecord>{draw(1588, "2026-10-22", {9, 2, 35, 18, 23, 11, 30}, {20}),
                                       draw(1589, "2026-10-29", {3, 14, 34, 31, 27, 5, 7}, {1})}));
}

TEST(HistoryImport, ACancelledOrFailedImportChangesNothing) {
    SeedWorkspace workspace;
    const fs::path workbook = workspace.working("Saturday.xlsx");
    test::write_zip(workbook, saturday_workbook());
    const std::string before = read_file_bytes(workbook);
    std::string csv = "Draw,Date,Numbers,Supplementary\n";
    for (int i = 0; i < 300; ++i)
        csv += std::to_string(4704 + 2 * i) + ",,1 2 3 4 5 6,7 8\n";
    std::vector<std::size_t> seen;
    const auto cancelled = merge_rows_into_workbook(workbook, "Saturday Lotto", csv_rows(csv),
                                                    [&](std::size_t done, std::size_t total) {
                                                        EXPECT_EQ(total, 300u);
                                                        seen.push_back(done);
                                                        return done < 128;
                                                    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 64, 128}));
    EXPECT_EQ(describe_import_summary(cancelled), "Import cancelled; the workbook was not changed.");
    EXPECT_TRUE(read_file_bytes(workbook) == before);

    // A workbook without the draw columns fails the import as a whole.
    test::write_zip(workbook, minimal_workbook(cells::row(1, cells::text("A1", "Numbers")) +
                                               cells::row(2, cells::text("A2", "1,2,3,4,5,6,7,8"))));
    const std::string headerless = read_file_bytes(workbook);
    EXPECT_THROW(merge_rows_into_workbook(workbook, "Saturday Lotto", csv_rows(csv)), std::exception);
    EXPECT_TRUE(read_file_bytes(workbook) == headerless);
}

// ---- The batch appender ----------------------------------------------------------------------

std::size_t added_rows(const fs::path& workbook, const std::vector<LatestResult>& results) {
    std::size_t added = 0;
    for (const DrawOutcome& outcome : write_results_to_workbook(workbook, results))
        added += outcome.fate == DrawFate::Added ? 1 : 0;
    return added;
}

LatestResult result(std::int64_t number, const char* date, Numbers main, Numbers secondary) {
    return test::latest_result_of(Json::object({{"draw_number", number},
                                                {"draw_date", date},
                                                {"main_numbers", main},
                                                {"secondary_numbers", secondary}}));
}

// Styled rows and a formatting-only row where the second new row goes: one batch must
// give the very sheet that appending the draws one at a time gives.
TEST(BatchAppend, WritesWhatOneAppendPerDrawWritesWithOneSave) {
    const std::string sheet =
        cells::header_row() +
        "<row r=\"2\" ht=\"18\" customHeight=\"1\"><c r=\"A2\" s=\"3\"><v>4700</v></c>" +
        cells::date("B2", 45668) +
        "<c r=\"C2\" s=\"3\" t=\"inlineStr\"><is><t>1,5,10,20,30,40</t></is></c>"
        "<c r=\"D2\" t=\"inlineStr\"><is><t>7,8</t></is></c></row>"
        "<row r=\"4\" ht=\"30\" customHeight=\"1\"/>";
    const std::vector<LatestResult> results = {
        result(4702, "2025-01-18T00:00:00Z", {2, 6, 11, 21, 31, 41}, {9, 12}),
        result(4700, "2025-01-11T00:00:00Z", {3, 4, 5, 6, 7, 8}, {1, 2}),       // number already there
        result(4704, "2025-01-25T00:00:00Z", {2, 6, 11, 21, 31, 41}, {9, 12}),  // same numbers, another draw
        result(4706, "2025-02-01T00:00:00Z", {1, 2, 3, 4, 5, 6}, {7, 8}),
    };
    test::TempDir dir;
    const fs::path one_by_one = dir / "single.xlsx";
    const fs::path batch = dir / "batch.xlsx";
    test::write_zip(one_by_one, minimal_workbook(sheet));
    test::write_zip(batch, minimal_workbook(sheet));
    std::size_t singles = 0;
    for (const auto& each : results)
        singles += append_latest_result_to_workbook(one_by_one, each) ? 1 : 0;
    EXPECT_EQ(added_rows(batch, results), 3u);
    EXPECT_EQ(singles, 3u);
    EXPECT_EQ(test::read_zip(batch).at("xl/worksheets/sheet1.xml"),
              test::read_zip(one_by_one).at("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(added_rows(batch, results), 0u);
}

}  // namespace
}  // namespace bv
