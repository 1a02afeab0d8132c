#include "history/workbook_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/json_document.h"
#include "history/excel_loader.h"
#include "history/workbook_fixtures.h"
#include "support/official_records.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using bv::test::read_text_file;
using bv::test::run_openpyxl;

// Builds a draw sheet the way openpyxl writes one (shared strings, styles): a header with a
// fifth, unnamed-by-us "Notes" column, then the rows given, each with a bold draw number,
// a filled but empty Notes cell and a row height of 21.
const char* const BUILD = R"(
from openpyxl.styles import Font, PatternFill
def build(rows, date_cells=True, first_sheet=None, epoch1904=False):
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    if first_sheet is not None:
        ws.title = "Notes"
        ws.append(first_sheet)
        ws = wb.create_sheet("Draws")
    ws.append(["Draw#", "Date", "Winning Numbers", "Supplementary", "Notes"])
    for number, when, winning, supp in rows:
        date = datetime.datetime(*when)
        ws.append([number, date if date_cells else date.strftime("%a, %-d %b %Y"), winning, supp])
        r = ws.max_row
        ws.cell(r, 1).font = Font(bold=True)
        if date_cells:
            ws.cell(r, 2).number_format = "ddd, d mmm yyyy"
        ws.cell(r, 5).fill = PatternFill("solid", fgColor="FFEE00")
        ws.row_dimensions[r].height = 21
    wb.save(path)
)";

const char* const POWERBALL_ROWS =
    R"([(1498, (2023, 12, 21), "1,2,3,4,5,6,7", 1), (1499, (2023, 12, 28), "8,9,10,11,12,13,14", 2)])";

// The last row of the last sheet as openpyxl reads it: per cell [value, data_type,
// number_format, bold, fill], then the row's number and height.
Json read_last_row(const fs::path& file) {
    std::string out = run_openpyxl(file, R"(
import json
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[-1]
r = ws.max_row
cells = [[c.value, c.data_type, c.number_format, bool(c.font.b), c.fill.fgColor.rgb if c.fill.fill_type else None]
         for c in ws[r]]
print(json.dumps({"row": r, "height": ws.row_dimensions[r].height, "cells": cells}, default=str))
)");
    return Json::parse(out);
}

LatestResult powerball_result(const char* draw_date = "2024-01-06T00:00:00Z") {
    return bv::test::latest_result_of(Json{{"draw_number", 1500},
                                           {"draw_date", draw_date},
                                           {"main_numbers", {3, 12, 19, 24, 28, 33, 40}},
                                           {"secondary_numbers", {7}}});
}

class Appender : public ::testing::Test {
protected:
    fs::path build(const std::string& rows, const std::string& options = "") {
        auto file = dir_ / "book.xlsx";
        run_openpyxl(file, std::string(BUILD) + "build(" + rows + options + ")\n");
        return file;
    }

    bv::test::TempDir dir_;
};

TEST_F(Appender, APowerballResultUnderATextDateGetsTheRowsOwnStyle) {
    auto file = build(POWERBALL_ROWS, ", date_cells=False");
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result()));
    Json row = read_last_row(file);
    EXPECT_EQ(row["row"], 4);
    EXPECT_EQ(row["height"], 21);
    const Json& cells = row["cells"];
    EXPECT_EQ(cells[0], Json::parse(R"([1500, "n", "General", true, null])"));
    EXPECT_EQ(cells[1], Json::parse(R"(["Sat, 6 Jan 2024", "s", "General", false, null])"));
    EXPECT_EQ(cells[2], Json::parse(R"(["3,12,19,24,28,33,40", "s", "General", false, null])"));
    EXPECT_EQ(cells[3], Json::parse(R"([7, "n", "General", false, null])"));
    EXPECT_EQ(cells[4], Json::parse(R"([null, "n", "General", false, "00FFEE00"])"));
    EXPECT_EQ(read_workbook_rows(file, "Powerball").back().draw,
              (DrawRecord{1500, "2024-01-06", {3, 12, 19, 24, 28, 33, 40}, {7}}));
}

TEST_F(Appender, UnderADateCellTheDateIsADateTimeInTheSameFormat) {
    auto file = build(POWERBALL_ROWS);
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result()));
    Json date = read_last_row(file)["cells"][1];
    EXPECT_EQ(date, Json::parse(R"(["2024-01-06 00:00:00", "d", "ddd, d mmm yyyy", false, null])"));
}

TEST_F(Appender, AnOffsetDateKeepsItsWallClockTime) {
    auto file = build(POWERBALL_ROWS);
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result("2024-01-06T19:30:00+11:00")));
    EXPECT_EQ(read_last_row(file)["cells"][1][0], "2024-01-06 19:30:00");
}

TEST_F(Appender, The1904DateSystemIsHonoured) {
    auto file = build(POWERBALL_ROWS, ", epoch1904=True");
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result()));
    EXPECT_EQ(read_last_row(file)["cells"][1][0], "2024-01-06 00:00:00");
}

TEST_F(Appender, SeveralSupplementariesAreOneText) {
    auto file = build(R"([(4530, (2024, 1, 6), "1,5,10,20,30,40", "7,8")])");
    LatestResult result = bv::test::latest_result_of(Json{{"draw_number", 4531},
                                                          {"draw_date", "2024-01-13"},
                                                          {"main_numbers", {2, 6, 11, 21, 31, 41}},
                                                          {"secondary_numbers", {9, 10}}});
    ASSERT_TRUE(append_latest_result_to_workbook(file, result));
    EXPECT_EQ(read_last_row(file)["cells"][3], Json::parse(R"(["9,10", "s", "General", false, null])"));
    EXPECT_FALSE(append_latest_result_to_workbook(file, result)) << "the same draw is written once";
}

TEST_F(Appender, ASheetWithOnlyItsHeaderGetsRowTwoWithATextDate) {
    auto file = build("[]");
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result()));
    Json row = read_last_row(file);
    EXPECT_EQ(row["row"], 2);
    EXPECT_EQ(row["cells"][0][0], 1500);
    EXPECT_EQ(row["cells"][1][0], "Sat, 6 Jan 2024");
}

TEST_F(Appender, TheFirstSheetWithAllFourHeadersIsTheTarget) {
    auto file = build(POWERBALL_ROWS, R"(, first_sheet=["Draw#", "Date", "Winning Numbers", "Supp"])");
    auto before = bv::test::read_zip(file);
    ASSERT_TRUE(append_latest_result_to_workbook(file, powerball_result()));
    auto after = bv::test::read_zip(file);
    EXPECT_EQ(read_last_row(file)["row"], 4);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, content] : before) {
        if (name == "xl/worksheets/sheet2.xml")
            continue;
        EXPECT_EQ(after.at(name), content) << name << " is left byte for byte as it was";
    }
    const std::string& sheet = after.at("xl/worksheets/sheet2.xml");
    EXPECT_NE(sheet.find(R"(<dimension ref="A1:E4"/>)"), std::string::npos) << sheet.substr(0, 400);
}

TEST_F(Appender, WithoutATargetSheetItFailsAndLeavesTheFileAlone) {
    auto file = dir_ / "book.xlsx";
    run_openpyxl(file,
                 "wb = openpyxl.Workbook()\nwb.active.append(['Draw#', 'Date', 'Winning numbers', "
                 "'Supplementary'])\nwb.save(path)\n");
    std::string before = read_text_file(file);
    try {
        append_latest_result_to_workbook(file, powerball_result());
        FAIL() << "expected a failure";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Could not find a workbook sheet with the expected draw columns.");
    }
    EXPECT_EQ(read_text_file(file), before);
}

TEST_F(Appender, AnUnreadableDateFailsAndLeavesTheFileAlone) {
    auto file = build(POWERBALL_ROWS);
    std::string before = read_text_file(file);
    EXPECT_THROW(append_latest_result_to_workbook(file, powerball_result("next Saturday")), std::exception);
    EXPECT_EQ(read_text_file(file), before);
    // Blanks after a date are no reason to refuse it.
    EXPECT_TRUE(append_latest_result_to_workbook(file, powerball_result("2024-01-06T00:00:00Z  ")));
    EXPECT_EQ(read_last_row(file)["cells"][1][0], "2024-01-06 00:00:00");
}

TEST_F(Appender, AnUnreadableWorkbookFails) {
    bv::test::write_text_file(dir_ / "book.xlsx", "not a workbook");
    EXPECT_THROW(append_latest_result_to_workbook(dir_ / "book.xlsx", powerball_result()), std::exception);
}

TEST_F(Appender, OnlyTheNewRowAndTheDimensionChangeInTheSheetText) {
    namespace cells = bv::test::cells;
    auto file = dir_ / "book.xlsx";
    const std::string rows =
        cells::header_row() +
        R"(<row r="2" ht="30" customHeight="1"><c r="A2" s="3"><v>4530</v></c>)"
        R"(<c r="B2" s="1"><v>45290</v></c><c r="C2" t="inlineStr"><is><t>1,5,10,20,30,40</t></is></c>)"
        R"(<c r="D2" t="inlineStr"><is><t>7,8</t></is></c></row>)"
        R"(<!-- kept --><row r="3" ht="12" customHeight="1" />)";
    bv::test::write_zip(file, bv::test::minimal_workbook(rows, "", R"(<dimension  ref = 'A1:D2'/>)"));
    std::string before = bv::test::read_zip(file).at("xl/worksheets/sheet1.xml");
    LatestResult result = bv::test::latest_result_of(Json{{"draw_number", 4531},
                                                          {"draw_date", "2024-01-06"},
                                                          {"main_numbers", {2, 6, 11, 21, 31, 41}},
                                                          {"secondary_numbers", {9, 10}}});
    ASSERT_TRUE(append_latest_result_to_workbook(file, result));
    std::string after = bv::test::read_zip(file).at("xl/worksheets/sheet1.xml");
    const std::string new_row =
        R"(<row r="3" ht="30" customHeight="1"><c r="A3" s="3"><v>4531</v></c><c r="B3" s="1"><v>45297</v></c>)"
        R"(<c r="C3" t="inlineStr"><is><t>2,6,11,21,31,41</t></is></c>)"
        R"(<c r="D3" t="inlineStr"><is><t>9,10</t></is></c></row>)";
    std::string expected = before;
    expected.replace(expected.find(R"(<row r="3" ht="12" customHeight="1" />)"), 38, new_row);
    expected.replace(expected.find("A1:D2"), 5, "A1:D3");
    EXPECT_EQ(after, expected);
}

// A sheet whose last row is at or past the last row of a worksheet: nothing can go below it,
// and the file is left as it was.
class FullSheets : public Appender, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullSheets, RefuseTheAppendAndKeepTheFile) {
    namespace cells = bv::test::cells;
    auto file = dir_ / "book.xlsx";
    const std::string last = GetParam();
    bv::test::write_zip(
        file, bv::test::minimal_workbook(cells::header_row() +
                                         cells::row(std::stoi(last), cells::number("A" + last, "1"))));
    const std::string before = read_text_file(file);
    try {
        append_latest_result_to_workbook(file, powerball_result());
        ADD_FAILURE() << "appended below row " << last;
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("1048576"), std::string::npos) << error.what();
    }
    EXPECT_EQ(read_text_file(file), before);
}

INSTANTIATE_TEST_SUITE_P(Edge, FullSheets, ::testing::Values("1048576", "2147483647"));

struct KnownDrawCase {
    const char* name;
    const char* stored_row;  // a Python row tuple
    bool appended;
};

void PrintTo(const KnownDrawCase& value, std::ostream* out) {
    *out << value.name;
}

class KnownDraws : public Appender, public ::testing::WithParamInterface<KnownDrawCase> {};

TEST_P(KnownDraws, AreNotWrittenAgain) {
    auto file = build(std::string("[") + GetParam().stored_row + "]");
    std::string before = read_text_file(file);
    auto mtime = fs::last_write_time(file);
    EXPECT_EQ(append_latest_result_to_workbook(file, powerball_result()), GetParam().appended);
    if (!GetParam().appended) {
        EXPECT_EQ(read_text_file(file), before);
        EXPECT_EQ(fs::last_write_time(file), mtime);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownDraws,
    ::testing::Values(
        KnownDrawCase{"SameDrawNumberAsWholeNumber", R"((1500, (2024, 1, 6), "1,2,3,4,5,6,7", 1))", false},
        KnownDrawCase{"SameDrawNumberAsRealNumber", R"((1500.0, (2024, 1, 6), "1,2,3,4,5,6,7", 1))", false},
        KnownDrawCase{"SameDrawNumberAsText", R"((" 1500 ", (2024, 1, 6), "1,2,3,4,5,6,7", 1))", false},
        KnownDrawCase{"SameDrawNumberWithOtherNumbersIsAConflictNotAnOverwrite",
                      R"((1500, (2024, 1, 6), "1,2,3,4,5,6,7", 1))", false},
        // The draw number decides where both rows carry one: the same numbers can come up again.
        KnownDrawCase{"SameNumbersUnderAnotherDrawNumber",
                      R"((1400, (2024, 1, 6), "3,12,19,24,28,33,40", 7))", true},
        // Rows without a draw number are matched by their numbers' texts.
        KnownDrawCase{"SameNumbersInARowWithoutADrawNumber",
                      R"((None, (2024, 1, 6), "3,12,19,24,28,33,40", 7))", false},
        KnownDrawCase{"SameNumbersWithASupplementaryStoredAsTextWithoutADrawNumber",
                      R"((None, (2024, 1, 6), "3,12,19,24,28,33,40", " 7"))", false},
        KnownDrawCase{"SameNumbersWithBlanksAfterTheCommasWithoutADrawNumber",
                      R"((None, (2024, 1, 6), "3, 12, 19, 24, 28, 33, 40", 7))", true},
        KnownDrawCase{"SameWinningNumbersButAnotherPowerballWithoutADrawNumber",
                      R"((None, (2024, 1, 6), "3,12,19,24,28,33,40", 8))", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The writer reads a stored row's numbers as the workbook reader does: the same draw,
// stored with a no-break space after a comma, is already stored, not a conflict.
TEST_F(Appender, StoredNumbersAreReadAsTheReaderReadsThem) {
    auto file = build(R"([(1500, (2024, 1, 6), "3,\u00a012,19,24,28,33,40", 7)])");
    const auto outcomes = write_results_to_workbook(file, {powerball_result()});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].fate, DrawFate::AlreadyStored) << outcomes[0].reason;
}

struct NothingToDoCase {
    const char* name;
    const char* result;
};

void PrintTo(const NothingToDoCase& value, std::ostream* out) {
    *out << value.name;
}

class NothingToDo : public ::testing::TestWithParam<NothingToDoCase> {};

TEST_P(NothingToDo, ReturnsFalseWithoutOpeningTheWorkbook) {
    bv::test::TempDir dir;
    EXPECT_FALSE(append_latest_result_to_workbook(
        dir / "missing.xlsx", bv::test::latest_result_of(Json::parse(GetParam().result))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NothingToDo,
    ::testing::Values(NothingToDoCase{"EmptyResult", "{}"},
                      NothingToDoCase{"NoDrawNumber", R"({"main_numbers": [1, 2, 3, 4, 5, 6]})"},
                      NothingToDoCase{"EmptyDrawNumber",
                                      R"({"draw_number": "", "main_numbers": [1, 2, 3, 4, 5, 6]})"},
                      NothingToDoCase{"NullDrawNumber", R"({"draw_number": null, "main_numbers": [1, 2]})"},
                      NothingToDoCase{"NoMainNumbers", R"({"draw_number": 4530, "main_numbers": []})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A draw that belongs between stored ones goes in its place: openpyxl reads the rows in
// draw order, the rows below moved down whole, and the new row styled like its neighbours.
TEST_F(Appender, ADrawInsertedBetweenStoredOnesIsReadInOrderWithItsStyles) {
    auto file = build(
        R"([(1498, (2023, 12, 21), "1,2,3,4,5,6,7", 1), (1500, (2024, 1, 4), "8,9,10,11,12,13,14", 2)])");
    LatestResult result = powerball_result("2023-12-28T00:00:00Z");
    result.draw_number = DrawNumber{1499, ""};
    ASSERT_TRUE(append_latest_result_to_workbook(file, result));
    const Json rows = Json::parse(run_openpyxl(file, R"(
import json
ws = openpyxl.load_workbook(path).worksheets[-1]
print(json.dumps([[ws.cell(r, 1).value, str(ws.cell(r, 2).value), ws.cell(r, 3).value, ws.cell(r, 4).value,
                   bool(ws.cell(r, 1).font.b), ws.cell(r, 5).fill.fgColor.rgb if ws.cell(r, 5).fill.fill_type else None,
                   ws.cell(r, 2).number_format, ws.row_dimensions[r].height] for r in range(2, ws.max_row + 1)]))
)"));
    EXPECT_EQ(rows, Json::parse(R"([
        [1498, "2023-12-21 00:00:00", "1,2,3,4,5,6,7", 1, true, "00FFEE00", "ddd, d mmm yyyy", 21.0],
        [1499, "2023-12-28 00:00:00", "3,12,19,24,28,33,40", 7, true, "00FFEE00", "ddd, d mmm yyyy", 21.0],
        [1500, "2024-01-04 00:00:00", "8,9,10,11,12,13,14", 2, true, "00FFEE00", "ddd, d mmm yyyy", 21.0]])"));
}

TEST_F(Appender, ConcurrentAppendsAreSerialisedAndReadersNeverSeeAPartialFile) {
    auto file = build(POWERBALL_ROWS);
    std::atomic<bool> done{false};
    std::atomic<int> failed_reads{0};
    std::thread reader([&] {
        while (!done) {
            try {
                read_workbook_rows(file, "Powerball");
            } catch (const std::exception&) {
                ++failed_reads;
            }
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> appended{0};
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([&, i] {
            LatestResult result =
                bv::test::latest_result_of(Json{{"draw_number", 2000 + i},
                                                {"draw_date", "2024-02-0" + std::to_string(i + 1)},
                                                {"main_numbers", {i + 1, 20, 21, 22, 23, 24, 25}},
                                                {"secondary_numbers", {i + 1}}});
            if (append_latest_result_to_workbook(file, result))
                ++appended;
            append_latest_result_to_workbook(file, result);
        });
    }
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();
    EXPECT_EQ(appended, 8);
    EXPECT_EQ(failed_reads, 0);
    const auto rows = read_workbook_rows(file, "Powerball");
    ASSERT_EQ(rows.size(), 10u);
    std::set<std::int64_t> numbers;
    for (std::size_t i = 2; i < rows.size(); ++i)
        numbers.insert(*rows[i].draw.draw_number);
    EXPECT_EQ(numbers.size(), 8u);
    EXPECT_EQ(*numbers.begin(), 2000);
}

}  // namespace
}  // namespace bv
