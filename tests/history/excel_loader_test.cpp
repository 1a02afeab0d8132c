#include "history/excel_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "history/workbook_fixtures.h"
#include "support/temp_dir.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {
namespace {

using bv::test::CellValue;
namespace cells = bv::test::cells;

struct CellCase {
    const char* name;
    CellValue cell;
    std::optional<Numbers> expected;  // nullopt: the cell holds something other than numbers
};

void PrintTo(const CellCase& value, std::ostream* out) {
    *out << value.name;
}

class CellNumbers : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellNumbers, FollowTheCellKindRules) {
    EXPECT_EQ(detail::extract_numbers(GetParam().cell.view()), GetParam().expected);
}

const auto NOT_NUMBERS = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, CellNumbers,
    ::testing::Values(
        CellCase{"EmptyCell", CellValue{}, Numbers{}},
        CellCase{"Boolean", CellValue::of_boolean(true), NOT_NUMBERS},
        CellCase{"WholeNumber", CellValue::of_integer(7), Numbers{7}},
        CellCase{"RealWithoutFraction", CellValue::of_real(7.0), Numbers{7}},
        CellCase{"RealWithFraction", CellValue::of_real(7.5), NOT_NUMBERS},
        CellCase{"NotANumber", CellValue::of_real(std::numeric_limits<double>::quiet_NaN()), NOT_NUMBERS},
        CellCase{"Infinity", CellValue::of_real(std::numeric_limits<double>::infinity()), NOT_NUMBERS},
        CellCase{"CommaListWithBlanks", CellValue::of_text(" 1, 5 ,10 "), Numbers{1, 5, 10}},
        CellCase{"CommaListWithoutBlanks", CellValue::of_text("7,8"), Numbers{7, 8}},
        CellCase{"SingleNumberText", CellValue::of_text("42"), Numbers{42}},
        CellCase{"SemicolonList", CellValue::of_text("1;5;10"), NOT_NUMBERS},
        CellCase{"DecimalText", CellValue::of_text("7.0"), NOT_NUMBERS},
        CellCase{"TrailingComma", CellValue::of_text("1,5,"), NOT_NUMBERS},
        CellCase{"LeadingComma", CellValue::of_text(",1,5"), NOT_NUMBERS},
        CellCase{"DoubleComma", CellValue::of_text("1,,5"), NOT_NUMBERS},
        CellCase{"DoubleCommaWithABlankBetween", CellValue::of_text("1, ,5"), NOT_NUMBERS},
        // Another program's workbook may list the numbers between blanks.
        CellCase{"BlanksWithoutCommas", CellValue::of_text("1 5  10"), Numbers{1, 5, 10}},
        CellCase{"BlanksAndCommasMixed", CellValue::of_text("1 5, 10"), Numbers{1, 5, 10}},
        CellCase{"SignedNumber", CellValue::of_text("+1,5"), NOT_NUMBERS},
        CellCase{"AnyAsciiBlanks", CellValue::of_text("\t1,\n5\r\v"), Numbers{1, 5}},
        CellCase{"OverlongNumberDropsOnlyItself", CellValue::of_text("99999999999999999999999,5"),
                 Numbers{5}},
        CellCase{"LargestIntKeptNextDropped", CellValue::of_text("2147483647,2147483648,0002147483647"),
                 Numbers{2147483647, 2147483647}},
        CellCase{"BlankText", CellValue::of_text("   "), Numbers{}},
        CellCase{"WordText", CellValue::of_text("Winning Numbers"), NOT_NUMBERS},
        CellCase{"DateCell", CellValue::of_date_time({2024, 1, 6}), NOT_NUMBERS},
        CellCase{"ErrorCell", CellValue::of_error("#N/A"), NOT_NUMBERS},
        // Text copied from a web page: the whole row was once dropped.
        CellCase{"NoBreakSpaceAfterAComma", CellValue::of_text("1,\u00a05,10,20,30,40"),
                 Numbers{1, 5, 10, 20, 30, 40}},
        CellCase{"OtherUnicodeBlanksAround", CellValue::of_text("\u3000 7,\u20038\u00a0"), Numbers{7, 8}},
        CellCase{"DigitsOfAnotherScript", CellValue::of_text("\u0663,\uff11\uff12"), Numbers{3, 12}},
        CellCase{"NoBreakSpaceBetweenNumbers", CellValue::of_text("1\u00a05,10"), Numbers{1, 5, 10}},
        CellCase{"ANumberTooLongIsDroppedAlone", CellValue::of_text("7, 99999999999999999999"), Numbers{7}},
        // ASCII texts are read on a short path that hands any other byte to the full reading.
        CellCase{"AnotherScriptsDigitEndingAnAsciiNumber", CellValue::of_text("1\uff12,3"), Numbers{12, 3}},
        CellCase{"NoBreakSpaceAtTheEnd", CellValue::of_text("1,2\u00a0"), Numbers{1, 2}},
        CellCase{"NoBreakSpaceAfterATrailingComma", CellValue::of_text("1,2,\u00a0"), NOT_NUMBERS},
        CellCase{"NonAsciiLetterAfterAList", CellValue::of_text("1,2\u00e9"), NOT_NUMBERS},
        CellCase{"AsciiLetterBeforeNonAscii", CellValue::of_text("1,x\u00a0"), NOT_NUMBERS},
        CellCase{"BlanksOnlyAfterTheLastComma", CellValue::of_text("1, \t"), NOT_NUMBERS},
        CellCase{"LeadingZeros", CellValue::of_text("007,08"), Numbers{7, 8}},
        CellCase{"ALongList",
                 CellValue::of_text(
                     "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
                     "30,31,32,33,34,35,36,37,38,39,40"),
                 Numbers{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

class WorkbookRows : public ::testing::Test {
protected:
    std::filesystem::path write(const bv::test::ZipEntries& parts) {
        auto file = dir_ / "book.xlsx";
        bv::test::write_zip(file, parts);
        return file;
    }
    std::filesystem::path write_rows(const std::string& sheet_data) {
        return write(bv::test::minimal_workbook(sheet_data));
    }
    bv::test::TempDir dir_;
};

DrawRecord draw(std::optional<std::int64_t> number, std::string date, Numbers main, Numbers secondary) {
    return DrawRecord{number, std::move(date), std::move(main), std::move(secondary)};
}

TEST_F(WorkbookRows, AShippedLayoutRowGivesItsDrawNumberDateAndNumbers) {
    const auto rows = read_workbook_rows(
        write_rows(cells::header_row() +
                   cells::row(2, cells::number("A2", "4530") + cells::date("B2", 45297) +
                                     cells::text("C2", "1, 5, 10, 20, 30, 40") + cells::text("D2", "7, 8"))),
        "Saturday Lotto");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2u);
    EXPECT_EQ(rows[0].problem, "");
    EXPECT_EQ(rows[0].draw, draw(4530, "2024-01-06", {1, 5, 10, 20, 30, 40}, {7, 8}));
}

// Where the run's reader and the import's reader once read the same row differently.
struct RowCase {
    const char* name;
    const char* game;
    std::string sheet_data;  // rows 1 and 2
    DrawRecord expected;
    std::string problem;
};

void PrintTo(const RowCase& value, std::ostream* out) {
    *out << value.name;
}

class ReadRows : public WorkbookRows, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ReadRows, ByTheirColumnNames) {
    const auto rows = read_workbook_rows(write_rows(GetParam().sheet_data), GetParam().game);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].draw, GetParam().expected);
    EXPECT_EQ(rows[0].problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadRows,
    ::testing::Values(
        RowCase{"ADrawNumberInsideTheRangeIsNoMainNumber", "Saturday Lotto",
                cells::header_row() +
                    cells::row(2, cells::number("A2", "12") + cells::text("C2", "1,5,10,20,30,40") +
                                      cells::text("D2", "7,8")),
                draw(12, "", {1, 5, 10, 20, 30, 40}, {7, 8}), ""},
        RowCase{"ARealDrawNumberIsAWholeNumber", "Saturday Lotto",
                cells::header_row() +
                    cells::row(2, cells::number("A2", "4530.0") + cells::text("C2", "1,5,10,20,30,40")),
                draw(4530, "", {1, 5, 10, 20, 30, 40}, {}), ""},
        RowCase{"PrizeAndWinnerColumnsArePassedOver", "Powerball",
                cells::row(1, cells::text("A1", "Draw Number") + cells::text("B1", "Division 1 Winners") +
                                  cells::text("C1", "Numbers") + cells::text("D1", "Powerball") +
                                  cells::text("E1", "Jackpot")) +
                    cells::row(2, cells::number("A2", "1589") + cells::number("B2", "2") +
                                      cells::text("C2", "3,14,34,31,27,5,7") + cells::number("D2", "1") +
                                      cells::number("E2", "30")),
                draw(1589, "", {3, 14, 34, 31, 27, 5, 7}, {1}), ""},
        RowCase{"ATextDateIsTheDate", "Saturday Lotto",
                cells::header_row() + cells::row(2, cells::text("B2", "Sat, 6 Jan 2024") +
                                                        cells::text("C2", "1,5,10,20,30,40")),
                draw({}, "2024-01-06", {1, 5, 10, 20, 30, 40}, {}), ""},
        RowCase{"AnUnreadableDateKeepsTheNumbers", "Saturday Lotto",
                cells::header_row() + cells::row(2, cells::number("A2", "4530") + cells::text("B2", "TBD") +
                                                        cells::text("C2", "1,5,10,20,30,40")),
                draw(4530, "", {1, 5, 10, 20, 30, 40}, {}), "the date TBD is not a date"},
        RowCase{"ANoBreakSpaceInAList", "Saturday Lotto",
                cells::header_row() + cells::row(2, cells::text("C2", "1,\u00a05,10,20,30,40") +
                                                        cells::text("D2", "7,\u00a08")),
                draw({}, "", {1, 5, 10, 20, 30, 40}, {7, 8}), ""},
        RowCase{"NumbersBetweenBlanks", "Saturday Lotto",
                cells::header_row() +
                    cells::row(2, cells::text("C2", "1 5 10 20 30 40") + cells::text("D2", "7 8")),
                draw({}, "", {1, 5, 10, 20, 30, 40}, {7, 8}), ""},
        // Once the run skipped 36 and took the Powerball as a seventh main number.
        RowCase{"AnOutOfRangeMainNumberKeepsItsPlace", "Powerball",
                cells::header_row() +
                    cells::row(2, cells::number("A2", "1500") + cells::text("C2", "3,12,19,24,28,33,36") +
                                      cells::number("D2", "7")),
                draw(1500, "", {3, 12, 19, 24, 28, 33, 36}, {7}), ""},
        RowCase{
            "AnUnreadableCellIsTheRowsProblem", "Saturday Lotto",
            cells::header_row() + cells::row(2, cells::text("C2", "1,5,10,20,30,40") +
                                                    cells::text("D2", "7;8") + cells::boolean("E2", true)),
            draw({}, "", {1, 5, 10, 20, 30, 40}, {}), "the cell D2 holds 7;8, not numbers"},
        RowCase{"AHeaderlessSheetIsAllNumbers", "Saturday Lotto",
                cells::row(1, cells::number("A1", "99")) +
                    cells::row(2, cells::number("A2", "4530") + cells::text("B2", "1,5,10,20,30") +
                                      cells::number("C2", "40")),
                draw({}, "", {4530, 1, 5, 10, 20, 30}, {40}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookRows, RowsWithoutNumbersAreSkippedButADrawNumberAloneIsARow) {
    const auto rows = read_workbook_rows(
        write_rows(cells::header_row() + cells::row(2, cells::text("E2", "no numbers")) +
                   cells::row(3, cells::text("B3", "")) + cells::row(4, cells::number("A4", "4532")) +
                   cells::row(6, cells::text("C6", "4,5"))),
        "Saturday Lotto");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 2u);
    EXPECT_EQ(rows[0].problem, "the cell E2 holds no numbers, not numbers");
    EXPECT_EQ(rows[1].draw, draw(4532, "", {}, {}));
    EXPECT_EQ(rows[2].line, 6u);
    EXPECT_EQ(rows[2].draw, draw({}, "", {4, 5}, {}));
}

// Adds a second sheet of `sheet_data` to a one-sheet workbook's parts, listed first.
void add_sheet_listed_first(bv::test::ZipEntries& parts, const std::string& sheet_data) {
    parts["xl/worksheets/sheet2.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
        sheet_data + "</sheetData></worksheet>";
    parts["xl/workbook.xml"] =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="B" sheetId="2" r:id="rId7"/><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    auto& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.insert(
        rels.find("</Relationships>"),
        R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)");
}

// Each sheet by its own header: the second names no draw number column.
TEST_F(WorkbookRows, SheetsAreReadInWorkbookOrderEachByItsHeader) {
    auto parts = bv::test::minimal_workbook(cells::row(1, cells::text("A1", "Numbers")) +
                                            cells::row(2, cells::number("A2", "3") + cells::text("B2", "4")));
    add_sheet_listed_first(
        parts, cells::header_row() + cells::row(2, cells::number("A2", "3") + cells::text("C2", "1,2")));
    const auto rows = read_workbook_rows(write(parts), "Saturday Lotto");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sheet, 0u);
    EXPECT_EQ(rows[0].draw, draw(3, "", {1, 2}, {}));
    EXPECT_EQ(rows[1].sheet, 1u);
    EXPECT_EQ(rows[1].draw, draw({}, "", {3, 4}, {}));
}

// Rows out of order send the sheet from the quick reading to the full one after rows
// were read: each still comes once, in row order.
TEST_F(WorkbookRows, ASheetReadAgainGivesEachRowOnce) {
    auto parts = bv::test::minimal_workbook(cells::header_row() + cells::row(3, cells::number("A3", "4532")) +
                                            cells::row(2, cells::number("A2", "4530")));
    add_sheet_listed_first(parts, cells::header_row() + cells::row(2, cells::number("A2", "4528")));
    const auto rows = read_workbook_rows(write(parts), "Saturday Lotto");
    std::vector<std::int64_t> numbers;
    for (const auto& row : rows)
        numbers.push_back(*row.draw.draw_number);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{4528, 4530, 4532}));
}

TEST_F(WorkbookRows, AnUnreadableWorkbookThrows) {
    bv::test::write_text_file(dir_ / "plain.xlsx", "Draw#,Date\n1,2\n");
    EXPECT_THROW(read_workbook_rows(dir_ / "plain.xlsx", "Saturday Lotto"), WorkbookError);
    EXPECT_THROW(read_workbook_rows(dir_ / "missing.xlsx", "Saturday Lotto"), WorkbookError);
}

}  // namespace
}  // namespace bv
