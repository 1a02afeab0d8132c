#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xlsx/xlsx_fixtures.h"
#include "xlsx/xlsx_workbook.h"

namespace bv::xlsx {
namespace {

using bv::test::CellValue;
using bv::test::minimal_workbook;
using bv::test::TempDir;
using bv::test::ZipEntries;

// ---- Date arithmetic ---------------------------------------------------------------------

struct SerialCase {
    const char* name;
    double serial;
    bool date1904;
    DateTime expected;
};

void PrintTo(const SerialCase& value, std::ostream* out) {
    *out << value.name;
}

class SerialDates : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialDates, ConvertBothWaysWithoutLocalTime) {
    const auto& param = GetParam();
    EXPECT_EQ(serial_to_datetime(param.serial, param.date1904), param.expected);
    EXPECT_DOUBLE_EQ(datetime_to_serial(param.expected, param.date1904), param.serial);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialDates,
    ::testing::Values(SerialCase{"FirstDayOf1900", 1, false, {1900, 1, 1}},
                      SerialCase{"LastRealDayBeforeThePhantomLeapDay", 59, false, {1900, 2, 28}},
                      SerialCase{"DayAfterThePhantomLeapDay", 61, false, {1900, 3, 1}},
                      SerialCase{"ASaturdayDraw", 45297, false, {2024, 1, 6}},
                      SerialCase{"AnEveningDraw", 45297.75, false, {2024, 1, 6, 18, 0, 0}},
                      // Daylight saving started in Sydney on 2023-10-01: midnight must not move.
                      SerialCase{"TheDayDaylightSavingStarts", 45200, false, {2023, 10, 1}},
                      SerialCase{"EpochOf1904", 0, true, {1904, 1, 1}},
                      SerialCase{"ASaturdayDrawIn1904System", 43835, true, {2024, 1, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialDates, ThePhantomLeapDayReadsAsTheLastDayOfFebruary) {
    EXPECT_EQ(serial_to_datetime(60, false), (DateTime{1900, 2, 28}));
}

TEST(SerialDates, AFractionThatRoundsToMidnightMovesToTheNextDay) {
    EXPECT_EQ(serial_to_datetime(1.9999999999999998, true), (DateTime{1904, 1, 3}));
}

struct FormatCase {
    const char* name;
    const char* code;
    bool is_date;
};

void PrintTo(const FormatCase& value, std::ostream* out) {
    *out << value.name;
}

class DateFormatCodes : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatCodes, AreRecognisedByTheirDateAndTimeLetters) {
    EXPECT_EQ(is_date_format_code(GetParam().code), GetParam().is_date) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateFormatCodes,
    ::testing::Values(
        FormatCase{"IsoDate", "yyyy-mm-dd", true}, FormatCase{"WeekdayDate", "ddd, d mmm yyyy", true},
        FormatCase{"LocaleTaggedDate", "[$-409]d/m/yy;@", true}, FormatCase{"ElapsedHours", "[h]:mm", true},
        FormatCase{"TimeOnly", "h:mm AM/PM", true}, FormatCase{"General", "General", false},
        FormatCase{"Decimal", "0.00", false}, FormatCase{"Scientific", "0.00E+00", false},
        FormatCase{"ColouredNumber", "[Red]0", false}, FormatCase{"QuotedLetters", "\"day\" 0", false},
        FormatCase{"EscapedLetter", "0\\d", false}, FormatCase{"PaddedAccounting", "#,##0_);(#,##0)", false},
        FormatCase{"DateOnlyInTheNegativeSection", "0;d-m-y", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInFormats, DateIdsAreDatesAndNumberIdsAreNot) {
    for (int id : {14, 15, 17, 22, 45, 47})
        EXPECT_TRUE(is_builtin_date_format(id)) << id;
    for (int id : {0, 1, 2, 10, 11, 23, 37, 44, 49})
        EXPECT_FALSE(is_builtin_date_format(id)) << id;
}

// ---- Package paths -----------------------------------------------------------------------

struct TargetCase {
    const char* name;
    const char* source;
    const char* target;
    const char* expected;
};

void PrintTo(const TargetCase& value, std::ostream* out) {
    *out << value.name;
}

class RelationshipTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RelationshipTargets, ResolveAgainstThePointingPartsFolder) {
    EXPECT_EQ(resolve_target(GetParam().source, GetParam().target), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RelationshipTargets,
    ::testing::Values(
        TargetCase{"Relative", "xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        TargetCase{"Absolute", "xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        TargetCase{"ParentFolder", "xl/worksheets/sheet1.xml", "../drawings/d1.xml", "xl/drawings/d1.xml"},
        TargetCase{"FromThePackageRoot", "", "xl/workbook.xml", "xl/workbook.xml"},
        TargetCase{"PercentEncoded", "xl/workbook.xml", "worksheets/sheet%201.xml",
                   "xl/worksheets/sheet 1.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelationshipTargets, RelationshipPartsSitInARelsFolderBesideTheirPart) {
    EXPECT_EQ(relationships_part_for(""), "_rels/.rels");
    EXPECT_EQ(relationships_part_for("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}

TEST(CellReferences, ReadColumnLettersAndRowNumbers) {
    int column = 0, row = 0;
    ASSERT_TRUE(parse_cell_reference("AB12", column, row));
    EXPECT_EQ(column, 28);
    EXPECT_EQ(row, 12);
    ASSERT_TRUE(parse_cell_reference("XFD1048576", column, row));
    EXPECT_EQ(column, 16384);
    EXPECT_FALSE(parse_cell_reference("12A", column, row));
    EXPECT_FALSE(parse_cell_reference("A0", column, row));
    EXPECT_FALSE(parse_cell_reference("XFE1", column, row));
    EXPECT_FALSE(parse_cell_reference("A1048577", column, row));
    EXPECT_FALSE(parse_cell_reference("A2147483648", column, row));
    EXPECT_EQ(column_letters(28), "AB");
    EXPECT_EQ(column_letters(16384), "XFD");
}

// ---- Reading workbooks -------------------------------------------------------------------

// A cell and a row kept past their walk.
struct KeptCell {
    int column = 0;
    CellValue value;
};

struct KeptRow {
    int index = 0;
    std::vector<KeptCell> cells;
};

std::vector<KeptCell> kept_cells(const SheetRow& row) {
    std::vector<KeptCell> out;
    for (const Cell& cell : row)
        out.push_back({cell.column, CellValue::of(cell.value)});
    return out;
}

// The rows of a sheet through Worksheet, and the extent of the cells present (valued or
// only styled).
struct SheetData {
    std::vector<KeptRow> rows;
    int max_row = 0;
    int max_column = 0;
};

SheetData read_sheet(const Workbook& workbook, const Worksheet& sheet) {
    SheetData out;
    workbook.for_each_row(sheet, [&](const SheetRow& row) {
        out.rows.push_back({row.index, kept_cells(row)});
        for (const Cell& cell : row)
            out.max_column = std::max(out.max_column, cell.column);
        if (row.cell_count > 0)
            out.max_row = std::max(out.max_row, row.index);
    });
    return out;
}

class WorkbookReading : public ::testing::Test {
protected:
    // Cells of one row of sheet `sheet` of a workbook made of `parts`.
    std::vector<KeptCell> row_cells(const ZipEntries& parts, int row_index, std::size_t sheet = 0) {
        auto file = dir_ / "book.xlsx";
        bv::test::write_zip(file, parts);
        Workbook workbook = Workbook::open(file);
        Worksheet worksheet = workbook.read_worksheet(sheet);
        SheetData data = read_sheet(workbook, worksheet);
        for (const auto& row : data.rows) {
            if (row.index == row_index)
                return row.cells;
        }
        return {};
    }

    TempDir dir_;
};

TEST_F(WorkbookReading, SharedStringsJoinRichTextRunsAndLeavePhoneticRunsOut) {
    auto parts = minimal_workbook(
        R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)",
        R"(<si><t>plain</t></si><si><r><rPr><b/></rPr><t>1,5,</t></r><r><t xml:space="preserve">10 </t></r>)"
        R"(<rPh sb="0" eb="1"><t>ignored</t></rPh></si>)");
    auto cells = row_cells(parts, 1);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].value.kind, CellKind::Text);
    EXPECT_EQ(cells[0].value.text, "1,5,10 ");
    EXPECT_EQ(cells[1].value.text, "plain");
}

TEST_F(WorkbookReading, SharedStringsOfEveryShapeKeepTheirPlaceInTheTable) {
    // Plain items are read on a short path, the others by the general scanner: the indexes
    // of the items after a change of shape must not shift.
    auto parts = minimal_workbook(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
        R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c>)"
        R"(<c r="G1" t="s"><v>6</v></c><c r="H1" t="s"><v>7</v></c></row>)",
        "<si><t>a</t></si>\n<si><t>b &amp; c</t></si><si><t xml:space=\"preserve\"> d </t></si>"
        "<si><r><t>e</t></r><r><t>f</t></r></si><si><t>g_x000D_h</t></si><si><t/></si>"
        "<si><t>i_j_</t></si><si><t>_x004B__</t></si>");
    auto cells = row_cells(parts, 1);
    ASSERT_EQ(cells.size(), 8u);
    const char* expected[] = {"a", "b & c", " d ", "ef", "g\rh", "", "i_j_", "K_"};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(cells[i].value.text, expected[i]) << "item " << i;
}

TEST_F(WorkbookReading, EachKindOfCellGivesItsValue) {
    auto parts = minimal_workbook(
        R"(<row r="2"><c r="A2"><v>4530</v></c><c r="B2"><v>7.0</v></c><c r="C2" t="inlineStr"><is><t>7, 8</t></is></c>)"
        R"(<c r="D2"><f>SUM(A2:B2)</f><v>12</v></c><c r="E2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)"
        R"(<c r="F2" t="b"><v>1</v></c><c r="G2" t="e"><v>#N/A</v></c><c r="H2" s="3"/>)"
        R"(<c r="I2" t="str"><v>line_x000D_break</v></c><c r="J2"><v>not a number</v></c></row>)");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells[0].value.kind, CellKind::Integer);
    EXPECT_EQ(cells[0].value.integer, 4530);
    EXPECT_EQ(cells[1].value.kind, CellKind::Real);
    EXPECT_EQ(cells[1].value.real, 7.0);
    EXPECT_EQ(cells[2].value.text, "7, 8");
    EXPECT_EQ(cells[3].value.integer, 12);
    EXPECT_EQ(cells[4].value.text, "ab");
    EXPECT_EQ(cells[5].value.kind, CellKind::Boolean);
    EXPECT_TRUE(cells[5].value.boolean);
    EXPECT_EQ(cells[6].value.kind, CellKind::Error);
    EXPECT_EQ(cells[6].value.text, "#N/A");
    EXPECT_EQ(cells[7].value.kind, CellKind::Empty);
    EXPECT_EQ(cells[7].column, 8);
    EXPECT_EQ(cells[8].value.text, "line\rbreak");
    EXPECT_EQ(cells[9].value.kind, CellKind::Empty);
}

// Short digit runs are summed by hand and the rest parsed in general: both give one reading.
TEST_F(WorkbookReading, WholeNumbersReadAlikeWhateverTheirLength) {
    auto parts = minimal_workbook(
        R"(<row r="2"><c r="A2"><v>999999999</v></c><c r="B2"><v>1234567890123</v></c><c r="C2"><v> 42 </v></c>)"
        R"(<c r="D2"><v>-7</v></c><c r="E2"><v>007</v></c><c r="F2" t="s"><v> 0 </v></c></row>)",
        "<si><t>first</t></si>");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 6u);
    const std::int64_t expected[] = {999999999, 1234567890123, 42, -7, 7};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(cells[i].value.kind, CellKind::Integer) << i;
        EXPECT_EQ(cells[i].value.integer, expected[i]) << i;
    }
    EXPECT_EQ(cells[5].value.text, "first");
}

TEST_F(WorkbookReading, NumbersAreDatesOnlyUnderADateFormat) {
    auto parts =
        minimal_workbook(R"(<row r="2"><c r="A2" s="1"><v>45297</v></c><c r="B2" s="2"><v>45297.75</v></c>)"
                         R"(<c r="C2" s="3"><v>45297</v></c><c r="D2" s="1" t="s"><v>0</v></c>)"
                         R"(<c r="E2" t="d"><v>2024-01-06T09:30:00</v></c></row>)",
                         "<si><t>text under a date style</t></si>");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].value.kind, CellKind::DateTime);
    EXPECT_EQ(cells[0].value.date_time, (DateTime{2024, 1, 6}));
    EXPECT_EQ(cells[1].value.date_time, (DateTime{2024, 1, 6, 18, 0, 0}));
    EXPECT_EQ(cells[2].value.kind, CellKind::Integer);
    EXPECT_EQ(cells[3].value.kind, CellKind::Text);
    EXPECT_EQ(cells[4].value.date_time, (DateTime{2024, 1, 6, 9, 30, 0}));
}

TEST_F(WorkbookReading, The1904DateSystemCountsFrom1904) {
    auto parts = minimal_workbook(R"(<row r="2"><c r="A2" s="1"><v>43835</v></c></row>)");
    auto& workbook_xml = parts["xl/workbook.xml"];
    workbook_xml.insert(workbook_xml.find("<sheets>"), R"(<workbookPr date1904="1"/>)");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].value.date_time, (DateTime{2024, 1, 6}));
}

TEST_F(WorkbookReading, CellsAndRowsWithoutReferencesFollowTheirPredecessors) {
    auto parts =
        minimal_workbook(R"(<row r="1"><c r="B1"><v>1</v></c></row><row><c><v>2</v></c><c><v>3</v></c>)"
                         R"(<c r="E3"><v>4</v></c><c><v>5</v></c></row>)");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].column, 1);
    EXPECT_EQ(cells[1].column, 2);
    EXPECT_EQ(cells[2].column, 5);
    EXPECT_EQ(cells[3].column, 6);
}

TEST_F(WorkbookReading, AnyPrefixNamesTheSpreadsheetNamespace) {
    auto parts = minimal_workbook("");
    parts["xl/workbook.xml"] =
        R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<x:sheets><x:sheet name="Draws" sheetId="1" rel:id="rId1"/></x:sheets></x:workbook>)";
    parts["xl/worksheets/sheet1.xml"] =
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
        R"(<x:row r="2"><x:c r="A2"><x:v>9</x:v></x:c><y:c xmlns:y="urn:other" r="B2"><y:v>8</y:v></y:c></x:row>)"
        R"(</x:sheetData></x:worksheet>)";
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 1u) << "an element of another namespace is not a cell";
    EXPECT_EQ(cells[0].value.integer, 9);
}

TEST_F(WorkbookReading, SheetsComeInWorkbookOrderThroughAbsoluteAndRelativeTargets) {
    auto parts = minimal_workbook(R"(<row r="2"><c r="A2"><v>1</v></c></row>)");
    parts["xl/worksheets/sheet2.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="2"><c r="A2"><v>2</v></c></row></sheetData></worksheet>)";
    parts["xl/workbook.xml"] =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="Second part first" sheetId="2" r:id="rId9"/><sheet name="Chart" sheetId="3" r:id="rId8"/>)"
        R"(<sheet name="First part" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    auto& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.insert(
        rels.find("</Relationships>"),
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>)");
    auto file = dir_ / "order.xlsx";
    bv::test::write_zip(file, parts);
    Workbook workbook = Workbook::open(file);
    ASSERT_EQ(workbook.worksheets().size(), 2u);
    EXPECT_EQ(workbook.worksheets()[0].name, "Second part first");
    EXPECT_EQ(workbook.worksheets()[0].part, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(workbook.worksheets()[1].part, "xl/worksheets/sheet1.xml");
}

TEST_F(WorkbookReading, AnEmptySheetHasNoRowsAndNoExtent) {
    auto parts = minimal_workbook("");
    parts["xl/worksheets/sheet1.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
    auto file = dir_ / "empty.xlsx";
    bv::test::write_zip(file, parts);
    Workbook workbook = Workbook::open(file);
    Worksheet sheet = workbook.read_worksheet(0);
    SheetData data = read_sheet(workbook, sheet);
    EXPECT_TRUE(data.rows.empty());
    EXPECT_EQ(data.max_row, 0);
    EXPECT_EQ(data.max_column, 0);
}

TEST_F(WorkbookReading, TheExtentCountsStyledCellsButNotEmptyRowElements) {
    auto parts =
        minimal_workbook(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="F3" s="3"/></row>)"
                         R"(<row r="9" ht="20" customHeight="1"/>)");
    auto file = dir_ / "extent.xlsx";
    bv::test::write_zip(file, parts);
    Workbook workbook = Workbook::open(file);
    Worksheet sheet = workbook.read_worksheet(0);
    SheetData data = read_sheet(workbook, sheet);
    EXPECT_EQ(data.max_row, 3);
    EXPECT_EQ(data.max_column, 6);
}

TEST_F(WorkbookReading, ADanglingSharedStringIndexIsAnEmptyCellNotAFailure) {
    auto parts =
        minimal_workbook(R"(<row r="2"><c r="A2" t="s"><v>7</v></c><c r="B2" t="s"><v>-1</v></c></row>)",
                         "<si><t>only one</t></si>");
    auto cells = row_cells(parts, 2);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].value.kind, CellKind::Empty);
    EXPECT_EQ(cells[1].value.kind, CellKind::Empty);
}

TEST_F(WorkbookReading, AWorkbookFromOpenpyxlReadsWithItsKinds) {
    auto file = dir_ / "openpyxl.xlsx";
    bv::test::run_openpyxl(file, R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Draw#", "Date", "Winning Numbers", "Supplementary"])
ws.append([4530, datetime.datetime(2024, 1, 6), "1,5,10,20,30,40", "7,8"])
ws.append([None, datetime.date(2024, 1, 13), "2,6,11,21,31,41", 7.5])
wb.save(path)
)");
    Workbook workbook = Workbook::open(file);
    Worksheet sheet = workbook.read_worksheet(0);
    SheetData data = read_sheet(workbook, sheet);
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(data.max_column, 4);
    const auto& second = data.rows[1].cells;
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].value.integer, 4530);
    EXPECT_EQ(second[1].value.date_time, (DateTime{2024, 1, 6}));
    EXPECT_EQ(second[2].value.text, "1,5,10,20,30,40");
    EXPECT_EQ(second[3].value.text, "7,8");
    EXPECT_EQ(data.rows[2].cells.back().value.real, 7.5);
}

TEST_F(WorkbookReading, RowsAndCellsWrittenOutOfOrderReadInOrderWithTheirTextsDecoded) {
    auto file = dir_ / "order.xlsx";
    bv::test::write_zip(
        file,
        minimal_workbook(
            R"(<row r="3"><c r="B3" t="str"><v>a &amp; b</v></c><c r="A3"><v><![CDATA[7]]></v></c></row>)"
            R"(<!-- a comment --><row r="2"><c r="A2" t="inlineStr"><is><t>1&#44;2</t></is></c></row>)"));
    Workbook workbook = Workbook::open(file);
    Worksheet sheet = workbook.read_worksheet(0);
    SheetData data = read_sheet(workbook, sheet);
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0].index, 2);
    EXPECT_EQ(data.rows[0].cells[0].value.text, "1,2");
    ASSERT_EQ(data.rows[1].cells.size(), 2u);
    EXPECT_EQ(data.rows[1].cells[0].column, 1);
    EXPECT_EQ(data.rows[1].cells[0].value.integer, 7);
    EXPECT_EQ(data.rows[1].cells[1].value.text, "a & b");
}

// The usual row shape is read on a short path and every other shape by the general
// scanner; rows of both kinds, in any mix, must read alike.
struct RowShapeCase {
    const char* name;
    const char* rows;  // rows 1 and 2 of a sheet: a date, a shared string and a number each
};

void PrintTo(const RowShapeCase& value, std::ostream* out) {
    *out << value.name;
}

class RowShapes : public WorkbookReading, public ::testing::WithParamInterface<RowShapeCase> {};

// The rows as visit_rows gives them, which decodes usual sheets while scanning and hands
// the others to Worksheet, restarting when it has visited rows already: each row of the
// sheet is to come once, in order.
std::vector<std::vector<KeptCell>> visited_rows(const std::filesystem::path& file, std::vector<int>& indices,
                                                const std::function<void(const SheetRow&)>& also = {}) {
    Workbook workbook = Workbook::open(file);
    std::vector<std::vector<KeptCell>> rows;
    workbook.visit_rows(
        0,
        [&](const SheetRow& row) {
            if (also)
                also(row);
            indices.push_back(row.index);
            rows.push_back(kept_cells(row));
            return true;
        },
        [&] {
            rows.clear();
            indices.clear();
        });
    return rows;
}

TEST_P(RowShapes, ReadTheSameCells) {
    auto parts = minimal_workbook(GetParam().rows, "<si><t>1,5,10</t></si><si><t>7,8</t></si>");
    bv::test::write_zip(dir_ / "visited.xlsx", parts);
    std::vector<int> indices;
    const auto visited = visited_rows(dir_ / "visited.xlsx", indices);
    ASSERT_EQ(indices, (std::vector<int>{1, 2}));
    for (int row = 1; row <= 2; ++row) {
        std::vector<KeptCell> valued, valued_visited;
        for (const auto& cell : row_cells(parts, row)) {
            if (cell.value.kind != CellKind::Empty)
                valued.push_back(cell);
        }
        for (const auto& cell : visited[static_cast<std::size_t>(row) - 1]) {
            if (cell.value.kind != CellKind::Empty)
                valued_visited.push_back(cell);
        }
        ASSERT_EQ(valued_visited.size(), valued.size()) << "row " << row;
        for (std::size_t i = 0; i < valued.size(); ++i) {
            EXPECT_EQ(valued_visited[i].column, valued[i].column);
            EXPECT_EQ(valued_visited[i].value.kind, valued[i].value.kind);
            EXPECT_EQ(valued_visited[i].value.text, valued[i].value.text);
            EXPECT_EQ(valued_visited[i].value.integer, valued[i].value.integer);
            EXPECT_EQ(valued_visited[i].value.date_time, valued[i].value.date_time);
        }
        ASSERT_EQ(valued.size(), 3u) << "row " << row;
        EXPECT_EQ(valued[0].column, 1);
        EXPECT_EQ(valued[0].value.kind, CellKind::DateTime);
        EXPECT_EQ(valued[0].value.date_time, (DateTime{2024, 1, 6 + 7 * (row - 1)}));
        EXPECT_EQ(valued[1].column, 3);
        EXPECT_EQ(valued[1].value.text, row == 1 ? "1,5,10" : "7,8");
        EXPECT_EQ(valued[2].column, 4);
        EXPECT_EQ(valued[2].value.integer, 40 + row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowShapes,
    ::testing::Values(
        RowShapeCase{"AsExcelWritesThem",
                     R"(<row r="1" spans="1:4"><c r="A1" s="1"><v>45297</v></c><c r="C1" t="s"><v>0</v></c>)"
                     R"(<c r="D1"><v>41</v></c></row><row r="2" spans="1:4"><c r="A2" s="1"><v>45304</v></c>)"
                     R"(<c r="C2" t="s"><v>1</v></c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{
            "BlanksAndSingleQuotes",
            "\n <row r='1' >\n  <c r = \"A1\"\ts='1'><v>45297</v ></c>\n  <c r='C1' t='s'> <v>0</v> </c>"
            "<c r='D1'><v>41</v></c>\n </row >\n <row r='2'><c r='A2' s='1'><v>45304</v></c>"
            "<c r='C2' t='s'><v>1</v></c><c r='D2'><v>42</v></c></row>\n"},
        RowShapeCase{"ReferencesInValuesAndAttributes",
                     R"(<row r="1"><c r="A1" s="&#49;"><v>4529&#55;</v></c><c r="C1" t="s"><v>0</v></c>)"
                     R"(<c r="D1"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
                     R"(<c r="C2" t="s"><v>1</v></c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{"CommentsFormulasAndEmptyCellsBetween",
                     R"(<row r="1"><!-- a note --><c r="A1" s="1"><v>45297</v></c><c r="B1"/>)"
                     R"(<c r="C1" t="s"><v>0</v></c><c r="D1"><f>40+1</f><v>41</v></c></row>)"
                     R"(<row r="2"><c r="A2" s="1"><v>45304</v><v>1</v></c><c r="B2" s="0"/>)"
                     R"(<c r="C2" t="s"><v>1</v></c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{
            "InlineStrings",
            R"(<row r="1"><c r="A1" s="1"><v>45297</v></c><c r="C1" t="inlineStr"><is><t>1,5,10</t></is></c>)"
            R"(<c r="D1" t="n"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
            R"(<c r="C2" t="inlineStr"> <is> <t xml:space="preserve">7,8</t> </is> </c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{
            "InlineStringsWithRunsAndEscapes",
            R"(<row r="1"><c r="A1" s="1"><v>45297</v></c><c r="C1" t="inlineStr"><is><r><t>1,5,</t></r>)"
            R"(<r><t>10</t></r></is></c><c r="D1"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
            R"(<c r="C2" t="inlineStr"><is><t>7_x002C_8</t></is></c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{"UsualRowsThenOneOfAnotherShape",
                     R"(<row r="1" spans="1:4"><c r="A1" s="1"><v>45297</v></c><c r="C1" t="s"><v>0</v></c>)"
                     R"(<c r="D1"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
                     R"(<c r="C2" t="s"><v>1</v></c><c r="D2"><v>4&#50;</v></c></row>)"},
        RowShapeCase{"ReferencesSpelledOtherwise",
                     R"(<row r="1"><c r="a1" s="1"><v>45297</v></c><c r="$C$1" t="s"><v>0</v></c>)"
                     R"(<c r="D00000001"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
                     R"(<c r="C2" t="s"><v>1</v></c><c r="D2"><v>42</v></c></row>)"},
        RowShapeCase{"AttributesInOtherOrdersAndOthersBeside",
                     R"(<row r="1"><c r="A1" t="n" s="1"><v>45297</v></c><c r="C1" s="0" t="s" cm="1">)"
                     R"(<v>0</v></c><c r="D1" ><v>41</v></c></row><row r="2" ht="15"><c t="n" r="A2" s="1">)"
                     R"(<v>45304</v></c><c r="C2" t="s"><v>1</v></c><c r="D2" s=""><v>42</v></c></row>)"},
        RowShapeCase{
            "EmptyCellsAmongUsualOnes",
            R"(<row r="1"><c r="A1" s="1"><v>45297</v></c><c r="B1"/><c r="C1" t="s"><v>0</v></c>)"
            R"(<c r="D1"><v>41</v></c><c r="E1" s="2"/></row><row r="2"><c r="A2" s="1"><v>45304</v></c>)"
            R"(<c r="B2" s="3"></c><c r="C2" t="s"><v>1</v></c><c r="D2"><v>42</v></c><c r="E2"><v></v></c></row>)"},
        RowShapeCase{"UsualRowsWrittenOutOfOrder",
                     R"(<row r="2"><c r="A2" s="1"><v>45304</v></c><c r="C2" t="s"><v>1</v></c>)"
                     R"(<c r="D2"><v>42</v></c></row><row r="1"><c r="A1" s="1"><v>45297</v></c>)"
                     R"(<c r="C1" t="s"><v>0</v></c><c r="D1"><v>41</v></c></row>)"},
        RowShapeCase{
            "OutOfOrderAndWithoutReferences",
            R"(<row r="2"><c r="D2"><v>42</v></c><c r="A2" s="1"><v>45304</v></c>)"
            R"(<c r="C2" t="s"><v>1</v></c></row><row r="1"><c s="1"><v>45297</v></c><c r="C1" t="s">)"
            R"(<v>0</v></c><c><v>41</v></c></row>)"}),
    [](const auto& info) { return std::string(info.param.name); });

// One cell read both ways, row by row while scanning and through Worksheet, must give the
// same value: the short paths decode what the general one does.
struct CellValueCase {
    const char* name;
    const char* cell;  // the markup of cell A1
    CellKind kind;
    double number;  // an integer's or a real's value
    const char* text;
};

void PrintTo(const CellValueCase& value, std::ostream* out) {
    *out << value.name;
}

class CellValuesBothWays : public WorkbookReading, public ::testing::WithParamInterface<CellValueCase> {};

TEST_P(CellValuesBothWays, DecodeAlike) {
    const auto parts = minimal_workbook(std::string(R"(<row r="1">)") + GetParam().cell + "</row>",
                                        "<si><t>1,5,10</t></si>");
    bv::test::write_zip(dir_ / "visited.xlsx", parts);
    std::vector<int> indices;
    const auto visited = visited_rows(dir_ / "visited.xlsx", indices);
    const auto read = row_cells(parts, 1);
    ASSERT_EQ(visited.size(), 1u);
    ASSERT_EQ(visited[0].size(), 1u);
    ASSERT_EQ(read.size(), 1u);
    for (const CellValue& value : {visited[0][0].value, read[0].value}) {
        EXPECT_EQ(value.kind, GetParam().kind);
        if (value.kind == CellKind::Integer) {
            EXPECT_EQ(static_cast<double>(value.integer), GetParam().number);
        } else if (value.kind == CellKind::Real) {
            EXPECT_DOUBLE_EQ(value.real, GetParam().number);
        } else if (value.kind == CellKind::Text || value.kind == CellKind::Error) {
            EXPECT_EQ(value.text, GetParam().text);
        }
    }
    EXPECT_EQ(visited[0][0].value.date_time, read[0].value.date_time);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellValuesBothWays,
    ::testing::Values(
        CellValueCase{"WholeNumber", R"(<c r="A1"><v>42</v></c>)", CellKind::Integer, 42, ""},
        CellValueCase{"NegativeWholeNumber", R"(<c r="A1"><v>-7</v></c>)", CellKind::Integer, -7, ""},
        CellValueCase{"WholeNumberPastNineDigits", R"(<c r="A1"><v>12345678901</v></c>)", CellKind::Integer,
                      12345678901.0, ""},
        CellValueCase{"Decimal", R"(<c r="A1"><v>0.25</v></c>)", CellKind::Real, 0.25, ""},
        CellValueCase{"Exponent", R"(<c r="A1"><v>4.2E1</v></c>)", CellKind::Real, 42, ""},
        CellValueCase{"NegativeExponent", R"(<c r="A1" t="n"><v>15e-4</v></c>)", CellKind::Real, 0.0015, ""},
        CellValueCase{"BlanksAroundANumber", R"(<c r="A1"><v> 8 </v></c>)", CellKind::Integer, 8, ""},
        CellValueCase{"NotANumber", R"(<c r="A1"><v>4x</v></c>)", CellKind::Empty, 0, ""},
        CellValueCase{"EmptyValue", R"(<c r="A1"><v></v></c>)", CellKind::Empty, 0, ""},
        CellValueCase{"CarriageReturnInAValue", "<c r=\"A1\"><v>4\r2</v></c>", CellKind::Empty, 0, ""},
        CellValueCase{"DateStyledWholeNumber", R"(<c r="A1" s="1"><v>45297</v></c>)", CellKind::DateTime, 0,
                      ""},
        CellValueCase{"DateStyledFraction", R"(<c r="A1" s="2"><v>45297.5</v></c>)", CellKind::DateTime, 0,
                      ""},
        CellValueCase{"DateStyledPastYear9999", R"(<c r="A1" s="1"><v>2958466</v></c>)", CellKind::Integer,
                      2958466, ""},
        CellValueCase{"NumberStyledWholeNumber", R"(<c r="A1" s="3"><v>45297</v></c>)", CellKind::Integer,
                      45297, ""},
        CellValueCase{"SharedString", R"(<c r="A1" t="s"><v>0</v></c>)", CellKind::Text, 0, "1,5,10"},
        CellValueCase{"DanglingSharedString", R"(<c r="A1" t="s"><v>1</v></c>)", CellKind::Empty, 0, ""},
        CellValueCase{"FormulaText", R"(<c r="A1" t="str"><v>a_x0026_b</v></c>)", CellKind::Text, 0, "a&b"},
        CellValueCase{"Boolean", R"(<c r="A1" t="b"><v>1</v></c>)", CellKind::Boolean, 0, ""},
        CellValueCase{"ErrorCode", R"(<c r="A1" t="e"><v>#N/A</v></c>)", CellKind::Error, 0, "#N/A"},
        CellValueCase{"ReferenceInAValue", R"(<c r="A1"><v>4&#50;</v></c>)", CellKind::Integer, 42, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookReading, AVeryLongRowGivesEveryCellInOrder) {
    std::string row = R"(<row r="1">)";
    for (int column = 1; column <= 3000; ++column) {
        const std::string ref = column_letters(column) + "1";
        // Every tenth cell in a spelling the exact path leaves to the fast one.
        row += column % 10 ? R"(<c r=")" + ref + R"("><v>)" + std::to_string(column) + "</v></c>"
                           : R"(<c r=")" + ref + R"(" ><v>)" + std::to_string(column) + "</v></c>";
    }
    bv::test::write_zip(dir_ / "long.xlsx", minimal_workbook(row + "</row>"));
    std::vector<int> indices;
    const auto visited = visited_rows(dir_ / "long.xlsx", indices);
    ASSERT_EQ(visited.size(), 1u);
    ASSERT_EQ(visited[0].size(), 3000u);
    for (int column = 1; column <= 3000; ++column) {
        const KeptCell& cell = visited[0][static_cast<std::size_t>(column) - 1];
        ASSERT_EQ(cell.column, column);
        ASSERT_EQ(cell.value.integer, column);
    }
}

// A part cut anywhere inside its rows ends inside an element: reading it row by row must
// refuse it, never read past its end (the sanitizers watch) nor take what it read for a sheet.
TEST_F(WorkbookReading, ASheetCutAnywhereInItsRowsIsRefused) {
    const std::string rows =
        R"(<row r="1" spans="1:4"><c r="A1" s="1"><v>45297</v></c><c r="B1"/><c r="C1" t="s"><v>0</v></c>)"
        R"(<c r="D1"><v>41</v></c></row><row r="2"><c r="A2" s="1"><v>45304</v></c></row>)";
    auto parts = minimal_workbook(rows, "<si><t>1,5,10</t></si>");
    const std::string whole = parts["xl/worksheets/sheet1.xml"];
    const std::size_t first = whole.find("<row");
    for (std::size_t cut = first; cut < whole.size(); ++cut) {
        parts["xl/worksheets/sheet1.xml"] = whole.substr(0, cut);
        bv::test::write_zip(dir_ / "cut.xlsx", parts);
        Workbook workbook = Workbook::open(dir_ / "cut.xlsx");
        EXPECT_THROW(workbook.visit_rows(
                         0, [](const SheetRow&) { return true; }, [] {}),
                     WorkbookError)
            << "cut at " << cut << ": " << whole.substr(cut > 16 ? cut - 16 : 0, 16);
    }
}

// ---- Usual rows among others ------------------------------------------------------------

// `count` rows as Excel writes them: a date, a shared string, an empty styled cell and a
// number; `odd` replaces the markup of the rows it names.
std::string usual_rows(int count, const std::map<int, std::string>& odd = {}) {
    std::string rows;
    for (int r = 1; r <= count; ++r) {
        if (auto found = odd.find(r); found != odd.end()) {
            rows += found->second;
            continue;
        }
        const std::string n = std::to_string(r);
        rows += R"(<row r=")" + n + R"(" spans="1:5"><c r="A)" + n + R"(" s="1"><v>)" +
                std::to_string(45000 + r) + R"(</v></c><c r="B)" + n + R"(" t="s"><v>)" +
                std::to_string(r % 2) + R"(</v></c><c r="C)" + n + R"(" s="2"/><c r="E)" + n + R"("><v>)" +
                n + "</v></c></row>";
    }
    return rows;
}

void expect_same_rows(const std::vector<std::vector<KeptCell>>& got, const std::vector<KeptRow>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].cells.size()) << "row " << r;
        for (std::size_t c = 0; c < got[r].size(); ++c) {
            const KeptCell& wanted = want[r].cells[c];
            EXPECT_EQ(got[r][c].column, wanted.column) << "row " << r;
            EXPECT_EQ(got[r][c].value.kind, wanted.value.kind) << "row " << r;
            EXPECT_EQ(got[r][c].value.text, wanted.value.text) << "row " << r;
            EXPECT_EQ(got[r][c].value.integer, wanted.value.integer) << "row " << r;
            EXPECT_EQ(got[r][c].value.date_time, wanted.value.date_time) << "row " << r;
        }
    }
}

// The rows of sheet 0 through Worksheet, with their indices.
std::vector<KeptRow> worksheet_rows(const std::filesystem::path& file, std::vector<int>& indices) {
    Workbook workbook = Workbook::open(file);
    Worksheet sheet = workbook.read_worksheet(0);
    SheetData data = read_sheet(workbook, sheet);
    for (const KeptRow& row : data.rows)
        indices.push_back(row.index);
    return data.rows;
}

struct OddRowCase {
    const char* name;
    std::map<int, std::string> odd;  // rows replaced, of the 400 of usual_rows
};

void PrintTo(const OddRowCase& value, std::ostream* out) {
    *out << value.name;
}

class OddRowsAmongUsualOnes : public WorkbookReading, public ::testing::WithParamInterface<OddRowCase> {};

// Whatever stands among the usual rows, they come once each, in order, as Worksheet gives them.
TEST_P(OddRowsAmongUsualOnes, ReadAsTheWorksheetReadsThem) {
    bv::test::write_zip(dir_ / "odd.xlsx", minimal_workbook(usual_rows(400, GetParam().odd),
                                                            "<si><t>1,5</t></si><si><t>7</t></si>"));
    std::vector<int> indices, whole_indices;
    const auto whole = worksheet_rows(dir_ / "odd.xlsx", whole_indices);
    const auto visited = visited_rows(dir_ / "odd.xlsx", indices);
    EXPECT_EQ(indices, whole_indices);
    expect_same_rows(visited, whole);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddRowsAmongUsualOnes,
    ::testing::Values(OddRowCase{"RowsInsideAComment",
                                 {{150,
                                   R"(<!-- <row r="150"><c r="A150"><v>1</v></c></row> <row r="151"> -->)"},
                                  {151, R"(<!-- <row r="152"> -->)"}}},
                      OddRowCase{"RowsOutOfOrder",
                                 {{300, R"(<row r="100"><c r="A100"><v>3</v></c></row>)"},
                                  {301, R"(<row r="99"><c r="A99"><v>4</v></c></row>)"}}},
                      OddRowCase{"AFormulaLateInTheSheet",
                                 {{390, R"(<row r="390"><c r="A390"><f>1+1</f><v>2</v></c></row>)"}}},
                      OddRowCase{"ARowWithoutANumber", {{250, R"(<row><c r="A250"><v>5</v></c></row>)"}}},
                      // Written C before A: the row must still give its cells in column order.
                      OddRowCase{"CellsOutOfOrderInARow",
                                 {{5, R"(<row r="5"><c r="C5"><v>3</v></c><c r="A5"><v>1</v></c></row>)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cells written out of column order come in column order however the sheet is read; a
// reading that takes them as written gives columns 3, 1.
TEST_F(WorkbookReading, CellsComeInColumnOrderWhateverOrderTheSheetWritesThem) {
    bv::test::write_zip(dir_ / "columns.xlsx",
                        minimal_workbook(R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c></row>)"));
    std::vector<int> indices;
    const auto visited = visited_rows(dir_ / "columns.xlsx", indices);
    ASSERT_EQ(visited.size(), 1u);
    ASSERT_EQ(visited[0].size(), 2u);
    EXPECT_EQ(visited[0][0].column, 1);
    EXPECT_EQ(visited[0][0].value.integer, 1);
    EXPECT_EQ(visited[0][1].column, 3);
    EXPECT_EQ(visited[0][1].value.integer, 3);
}

// A fault in the shared strings reaches the caller with the first cells read and with
// every later reading, however the cells are read.
TEST_F(WorkbookReading, AFaultInTheSharedStringsReachesEveryReadOfCells) {
    auto parts = minimal_workbook(usual_rows(3), "<si><t>1,5</t></si>");
    parts["xl/sharedStrings.xml"] =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>1,5</t></si><si><t>7)";
    bv::test::write_zip(dir_ / "strings.xlsx", parts);
    Workbook workbook = Workbook::open(dir_ / "strings.xlsx");
    for (int way = 0; way < 3; ++way) {
        try {
            if (way == 1) {
                Worksheet sheet = workbook.read_worksheet(0);
                workbook.for_each_row(sheet, [](const SheetRow&) {});
            } else {
                workbook.visit_rows(
                    0, [](const SheetRow&) { return true; }, [] {});
            }
            ADD_FAILURE() << "read without an error, way " << way;
        } catch (const WorkbookError& error) {
            EXPECT_NE(std::string(error.what()).find("sharedStrings.xml"), std::string::npos) << error.what();
        }
    }
}

// A comment full of what reads like rows: a visitor that fails on any row the sheet does
// not hold never sees one, and the rows come as Worksheet gives them.
TEST_F(WorkbookReading, RowsThatOnlyLookLikeRowsNeverReachTheVisitor) {
    std::string fake;
    for (int i = 0; i < 100; ++i)
        fake += R"(<row r="777"><c r="A777"><v>7</v></c></row>)";
    bv::test::write_zip(dir_ / "comment.xlsx",
                        minimal_workbook(usual_rows(400, {{200, "<!-- " + fake + " -->"}}),
                                         "<si><t>1,5</t></si><si><t>7</t></si>"));
    std::vector<int> indices, whole_indices;
    const auto whole = worksheet_rows(dir_ / "comment.xlsx", whole_indices);
    ASSERT_EQ(std::count(whole_indices.begin(), whole_indices.end(), 777), 0);
    const auto visited = visited_rows(dir_ / "comment.xlsx", indices, [](const SheetRow& row) {
        if (row.index == 777)
            throw std::runtime_error("not a row of the sheet");
    });
    EXPECT_EQ(indices, whole_indices);
    expect_same_rows(visited, whole);
}

TEST_F(WorkbookReading, AFaultLateInASheetOfUsualRowsIsStillRefused) {
    bv::test::write_zip(dir_ / "bad.xlsx", minimal_workbook(usual_rows(
                                               400, {{380, R"(<row r="380"><c r="A380"><v>1</c></row>)"}})));
    std::vector<int> indices;
    EXPECT_THROW(visited_rows(dir_ / "bad.xlsx", indices), WorkbookError);
}

TEST_F(WorkbookReading, AVisitorsFailureReachesTheCaller) {
    bv::test::write_zip(dir_ / "rows.xlsx",
                        minimal_workbook(usual_rows(400), "<si><t>1,5</t></si><si><t>7</t></si>"));
    std::vector<int> indices;
    EXPECT_THROW(visited_rows(dir_ / "rows.xlsx", indices,
                              [](const SheetRow& row) {
                                  if (row.index == 390)
                                      throw std::runtime_error("visitor failed");
                              }),
                 std::runtime_error);
}

#define SHEET_START \
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
#define SHEET_END "</sheetData></worksheet>"

class MalformedSheets : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Read whole and row by row, whose short paths must leave every fault to the general scanner.
TEST_P(MalformedSheets, AreRefusedAsNotWellFormed) {
    TempDir dir;
    auto parts = minimal_workbook("");
    parts["xl/worksheets/sheet1.xml"] = GetParam().second;
    bv::test::write_zip(dir / "bad.xlsx", parts);
    Workbook workbook = Workbook::open(dir / "bad.xlsx");
    try {
        Worksheet sheet = workbook.read_worksheet(0);
        ADD_FAILURE() << "read without an error";
    } catch (const WorkbookError& error) {
        EXPECT_NE(std::string(error.what()).find("not well-formed"), std::string::npos) << error.what();
    }
    try {
        workbook.visit_rows(
            0, [](const SheetRow&) { return true; }, [] {});
        ADD_FAILURE() << "visited without an error";
    } catch (const WorkbookError& error) {
        EXPECT_NE(std::string(error.what()).find("not well-formed"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedSheets,
    ::testing::Values(
        std::pair{"MismatchedEndTag", "<worksheet><sheetData></row></worksheet>"},
        std::pair{"UnquotedAttribute", "<worksheet><sheetData><row r=2/></sheetData></worksheet>"},
        std::pair{"UnclosedAttribute", "<worksheet><sheetData><row r=\"2/></sheetData></worksheet>"},
        std::pair{"UnclosedComment", "<worksheet><!-- never closed </worksheet>"},
        std::pair{"TextAfterTheRoot", "<worksheet/>stray"},
        std::pair{"SecondRoot", "<worksheet/><worksheet/>"},
        std::pair{"EndsInsideATag", "<worksheet><sheetData"},
        // The same faults inside rows of the usual shape, in the spreadsheet namespace.
        std::pair{"CellNotClosedInARow", SHEET_START "<row r=\"1\"><c r=\"A1\"><v>1</v></row>" SHEET_END},
        std::pair{"ValueNotClosedInARow", SHEET_START "<row r=\"1\"><c r=\"A1\"><v>1</c></row>" SHEET_END},
        std::pair{"AttributesRunTogether", SHEET_START "<row r=\"1\"><c r=\"A1\"s=\"1\"/></row>" SHEET_END},
        std::pair{"LessThanInAnAttribute", SHEET_START "<row r=\"1\"><c r=\"<A1\"/></row>" SHEET_END},
        std::pair{"RowNotClosed", SHEET_START "<row r=\"1\"><c r=\"A1\"><v>1</v></c>" SHEET_END},
        std::pair{"EndsInsideARow", SHEET_START "<row r=\"1\"><c r=\"A1\"><v>1"},
        std::pair{"SpansRunIntoTheNextAttribute",
                  SHEET_START "<row r=\"1\" spans=\"1:4\"ht=\"2\"><c r=\"A1\"/></row>" SHEET_END},
        std::pair{"SpansNotClosed", SHEET_START "<row r=\"1\" spans=\"1:4><c r=\"A1\"/></row>" SHEET_END},
        std::pair{"TypeRunsIntoTheStyle",
                  SHEET_START "<row r=\"1\"><c r=\"A1\" s=\"1\"t=\"s\"><v>0</v></c></row>" SHEET_END},
        std::pair{"StyleNotClosed",
                  SHEET_START "<row r=\"1\"><c r=\"A1\" s=\"1><v>0</v></c></row>" SHEET_END},
        std::pair{"ValueEndMisspelt", SHEET_START "<row r=\"1\"><c r=\"A1\"><v>1</w></c></row>" SHEET_END}),
    [](const auto& info) { return std::string(info.param.first); });

// Every row the format allows, written as Excel writes them, makes a part far larger than
// any draw history: it is read to its last row, not refused for its size.
TEST_F(WorkbookReading, ASheetOfTheFormatsLastRowIsReadToItsEnd) {
    ZipEntries parts = minimal_workbook("<!--rows-->", "<si><t>1,5,10</t></si>");
    std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    const std::size_t at = sheet.find("<!--rows-->");
    std::string rows = sheet.substr(0, at);
    const std::string tail = sheet.substr(at + 11);
    rows.reserve(std::size_t{80} << 20);
    for (int r = 1; r <= MAX_ROWS; ++r) {
        const std::string n = std::to_string(r);
        rows += R"(<row r=")" + n + R"("><c r="A)" + n + R"(" t="s"><v>0</v></c><c r="B)" + n + R"("><v>)" +
                n + "</v></c></row>";
    }
    rows += tail;
    ASSERT_GT(rows.size(), std::size_t{64} << 20);
    sheet = std::move(rows);
    bv::test::write_zip(dir_ / "full.xlsx", parts);
    parts.clear();
    Workbook workbook = Workbook::open(dir_ / "full.xlsx");
    int count = 0, last = 0;
    std::int64_t last_number = 0;
    workbook.visit_rows(
        0,
        [&](const SheetRow& row) {
            ++count;
            last = row.index;
            last_number = row.cells[row.cell_count - 1].value.integer;
            return true;
        },
        [] {});
    EXPECT_EQ(count, MAX_ROWS);
    EXPECT_EQ(last, MAX_ROWS);
    EXPECT_EQ(last_number, MAX_ROWS);
}

// ---- The worksheet's extent ---------------------------------------------------------------

struct ExtentCase {
    const char* name;
    const char* sheet_data;
    const char* refused;  // a fragment of the error, or null when the sheet reads
};

void PrintTo(const ExtentCase& value, std::ostream* out) {
    *out << value.name;
}

class SheetExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(SheetExtent, PositionsPastTheLastRowOrColumnAreRefusedNotWrapped) {
    TempDir dir;
    bv::test::write_zip(dir / "edge.xlsx", minimal_workbook(GetParam().sheet_data));
    Workbook workbook = Workbook::open(dir / "edge.xlsx");
    // Through Worksheet, and row by row, whose fast path on usual cells must hold the same limits.
    int last_row = 0, last_column = 0;
    auto visit = [&](const SheetRow& row) {
        last_row = std::max(last_row, row.index);
        for (const Cell& cell : row)
            last_column = std::max(last_column, cell.column);
        return true;
    };
    if (!GetParam().refused) {
        Worksheet sheet = workbook.read_worksheet(0);
        SheetData data = read_sheet(workbook, sheet);
        EXPECT_EQ(data.max_row, MAX_ROWS);
        EXPECT_EQ(data.max_column, MAX_COLUMNS);
        workbook.visit_rows(0, visit, [] {});
        EXPECT_EQ(last_row, MAX_ROWS);
        EXPECT_EQ(last_column, MAX_COLUMNS);
        return;
    }
    for (int way = 0; way < 2; ++way) {
        try {
            if (way == 0)
                Worksheet sheet = workbook.read_worksheet(0);
            else
                workbook.visit_rows(0, visit, [] {});
            ADD_FAILURE() << "read without an error, way " << way;
        } catch (const WorkbookError& error) {
            EXPECT_NE(std::string(error.what()).find(GetParam().refused), std::string::npos) << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SheetExtent,
    ::testing::Values(
        ExtentCase{"TheLastCellReads", R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)", nullptr},
        ExtentCase{"LargestSignedInt", R"(<row r="2147483647"><c r="A2147483647"><v>1</v></c></row>)",
                   "has row 2147483647, beyond the last row of a worksheet (1048576)"},
        ExtentCase{"RowPastAnInt", R"(<row r="99999999999"/>)", "has row 99999999999, beyond the last row"},
        ExtentCase{"OneRowTooMany", R"(<row r="1048577"/>)", "beyond the last row"},
        ExtentCase{"UnnumberedRowAfterTheLast", R"(<row r="1048576"/><row/>)", "has row 1048577"},
        ExtentCase{"CellPastTheLastColumn", R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)",
                   "has cell XFE2, outside a worksheet (A1:XFD1048576)"},
        ExtentCase{"EmptyCellPastTheLastColumn", R"(<row r="2"><c r="XFE2" s="1"/></row>)",
                   "has cell XFE2, outside a worksheet"},
        ExtentCase{"CellFourLettersLong", R"(<row r="2"><c r="AAAA2"><v>1</v></c></row>)",
                   "has cell AAAA2, outside a worksheet"},
        ExtentCase{"CellPastTheLastRow", R"(<row r="2"><c r="A2147483648"><v>1</v></c></row>)",
                   "has cell A2147483648"},
        ExtentCase{"UnnumberedCellAfterTheLastColumn", R"(<row r="2"><c r="XFD2"/><c/></row>)",
                   "beyond the last column of a worksheet (XFD)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv::xlsx
