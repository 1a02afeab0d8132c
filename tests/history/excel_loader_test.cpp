#include "history/excel_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    Numbers expected;
};

void PrintTo(const CellCase& value, std::ostream* out) {
    *out << value.name;
}

class CellNumbers : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellNumbers, FollowTheCellKindRules) {
    EXPECT_EQ(detail::extract_numbers(GetParam().cell.view()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellNumbers,
    ::testing::Values(
        CellCase{"EmptyCell", CellValue{}, {}}, CellCase{"Boolean", CellValue::of_boolean(true), {}},
        CellCase{"WholeNumber", CellValue::of_integer(7), {7}},
        CellCase{"RealWithoutFraction", CellValue::of_real(7.0), {7}},
        CellCase{"RealWithFraction", CellValue::of_real(7.5), {}},
        CellCase{"NotANumber", CellValue::of_real(std::numeric_limits<double>::quiet_NaN()), {}},
        CellCase{"Infinity", CellValue::of_real(std::numeric_limits<double>::infinity()), {}},
        CellCase{"CommaListWithBlanks", CellValue::of_text(" 1, 5 ,10 "), {1, 5, 10}},
        CellCase{"CommaListWithoutBlanks", CellValue::of_text("7,8"), {7, 8}},
        CellCase{"SingleNumberText", CellValue::of_text("42"), {42}},
        CellCase{"SemicolonList", CellValue::of_text("1;5;10"), {}},
        CellCase{"DecimalText", CellValue::of_text("7.0"), {}},
        CellCase{"TrailingComma", CellValue::of_text("1,5,"), {}},
        CellCase{"LeadingComma", CellValue::of_text(",1,5"), {}},
        CellCase{"DoubleComma", CellValue::of_text("1,,5"), {}},
        CellCase{"BlankWithoutComma", CellValue::of_text("1 5"), {}},
        CellCase{"SignedNumber", CellValue::of_text("+1,5"), {}},
        CellCase{"AnyAsciiBlanks", CellValue::of_text("\t1,\n5\r\v"), {1, 5}},
        CellCase{"OverlongNumberDropsOnlyItself", CellValue::of_text("99999999999999999999999,5"), {5}},
        CellCase{"LargestIntKeptNextDropped",
                 CellValue::of_text("2147483647,2147483648,0002147483647"),
                 {2147483647, 2147483647}},
        CellCase{"BlankText", CellValue::of_text("   "), {}},
        CellCase{"WordText", CellValue::of_text("Winning Numbers"), {}},
        CellCase{"DateCell", CellValue::of_date_time({2024, 1, 6}), {}},
        CellCase{"ErrorCell", CellValue::of_error("#N/A"), {}},
        // Text copied from a web page: the whole row was once dropped.
        CellCase{
            "NoBreakSpaceAfterAComma", CellValue::of_text("1,\u00a05,10,20,30,40"), {1, 5, 10, 20, 30, 40}},
        CellCase{"OtherUnicodeBlanksAround", CellValue::of_text("\u3000 7,\u20038\u00a0"), {7, 8}},
        CellCase{"DigitsOfAnotherScript", CellValue::of_text("\u0663,\uff11\uff12"), {3, 12}},
        CellCase{"NoBreakSpaceInsideANumber", CellValue::of_text("1\u00a05,10"), {}},
        CellCase{"ANumberTooLongIsDroppedAlone", CellValue::of_text("7, 99999999999999999999"), {7}},
        // ASCII texts are read on a short path that hands any other byte to the full reading.
        CellCase{"AnotherScriptsDigitEndingAnAsciiNumber", CellValue::of_text("1\uff12,3"), {12, 3}},
        CellCase{"NoBreakSpaceAtTheEnd", CellValue::of_text("1,2\u00a0"), {1, 2}},
        CellCase{"NonAsciiLetterAfterAList", CellValue::of_text("1,2\u00e9"), {}},
        CellCase{"AsciiLetterBeforeNonAscii", CellValue::of_text("1,x\u00a0"), {}},
        CellCase{"BlanksOnlyAfterTheLastComma", CellValue::of_text("1, \t"), {}},
        CellCase{"LeadingZeros", CellValue::of_text("007,08"), {7, 8}},
        CellCase{"ALongList",
                 CellValue::of_text(
                     "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
                     "30,31,32,33,34,35,36,37,38,39,40"),
                 {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

class WorkbookNumbers : public ::testing::Test {
protected:
    std::filesystem::path write(const bv::test::ZipEntries& parts) {
        auto file = dir_ / "book.xlsx";
        bv::test::write_zip(file, parts);
        return file;
    }
    bv::test::TempDir dir_;
};

TEST_F(WorkbookNumbers, ARowGivesAllItsNumbersLeftToRightAndTheHeaderNone) {
    auto file = write(bv::test::minimal_workbook(
        cells::header_row() +
        cells::row(2, cells::number("A2", "4530") + cells::date("B2", 45297) +
                          cells::text("C2", "1, 5, 10, 20, 30, 40") + cells::text("D2", "7, 8"))));
    EXPECT_EQ(load_structured_draws(file), (Draws{{4530, 1, 5, 10, 20, 30, 40, 7, 8}}));
    EXPECT_EQ(load_excel_data(file), (Numbers{4530, 1, 5, 10, 20, 30, 40, 7, 8}));
}

TEST_F(WorkbookNumbers, RowsWithoutNumbersMakeNoDrawButEveryRowBelowTheFirstIsData) {
    // The header position is fixed: a number in row 1 is never read, one in row 2 always is.
    auto file = write(bv::test::minimal_workbook(
        cells::row(1, cells::number("A1", "99")) + cells::row(2, cells::number("A2", "3")) +
        cells::row(3, cells::text("A3", "no numbers") + cells::boolean("B3", true)) +
        cells::row(5, cells::text("B5", "4,5"))));
    EXPECT_EQ(load_structured_draws(file), (Draws{{3}, {4, 5}}));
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

TEST_F(WorkbookNumbers, SheetsAreReadInWorkbookOrder) {
    auto parts = bv::test::minimal_workbook(cells::header_row() + cells::row(2, cells::text("C2", "1,2")));
    add_sheet_listed_first(parts, cells::header_row() + cells::row(2, cells::text("C2", "3,4")));
    EXPECT_EQ(load_structured_draws(write(parts)), (Draws{{3, 4}, {1, 2}}));
}

// Sheets large enough to be read in several runs at once: the draws still come in sheet
// order and row order, each sheet's own, and the filter sees and trims every row.
TEST_F(WorkbookNumbers, LargeSheetsReadInRunsKeepTheirOrder) {
    auto sheet = [](int first_draw) {
        std::string rows = cells::header_row();
        for (int r = 2; r <= 2501; ++r) {
            const std::string n = std::to_string(r);
            rows += cells::row(r, cells::number("A" + n, std::to_string(first_draw + r - 2)) +
                                      cells::text("C" + n, "1, 5, 10, 20, 30, 40") +
                                      cells::text("D" + n, "7, 8"));
        }
        return rows;
    };
    auto parts = bv::test::minimal_workbook(sheet(2500));
    add_sheet_listed_first(parts, sheet(0));
    ASSERT_GT(parts["xl/worksheets/sheet2.xml"].size(), std::size_t{256} << 10);
    const auto file = write(parts);

    const Draws draws = load_structured_draws(file);
    ASSERT_EQ(draws.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(draws[static_cast<std::size_t>(i)], (Numbers{i, 1, 5, 10, 20, 30, 40, 7, 8}))
            << "draw " << i;
    }
    // Even draw numbers kept, each trimmed to its first two numbers.
    const Draws kept = load_structured_draws(file, [](Numbers& numbers) {
        numbers.resize(2);
        return numbers[0] % 2 == 0;
    });
    ASSERT_EQ(kept.size(), 2500u);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(kept[static_cast<std::size_t>(i)], (Numbers{2 * i, 1})) << "kept draw " << i;
}

TEST_F(WorkbookNumbers, AnUnreadableWorkbookThrows) {
    bv::test::write_text_file(dir_ / "plain.xlsx", "Draw#,Date\n1,2\n");
    EXPECT_THROW(load_structured_draws(dir_ / "plain.xlsx"), WorkbookError);
    EXPECT_THROW(load_excel_data(dir_ / "missing.xlsx"), WorkbookError);
}

}  // namespace
}  // namespace bv
