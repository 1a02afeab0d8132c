#include "xlsx/sheet_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace bv::xlsx {
namespace {

const std::string MAIN = R"(xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const char* const PART = "xl/worksheets/sheet1.xml";

std::map<int, NewCell> two_cells() {
    std::map<int, NewCell> cells;
    cells[1] = {"3", NumberText{"42"}};
    cells[3] = {"", InlineText{"a<b & c"}};
    return cells;
}

TEST(SheetEdit, ARowGoesIntoAnEmptySheetDataWithTheSheetsOwnPrefix) {
    Worksheet sheet("<x:worksheet " + MAIN + R"(><x:dimension ref="A1"/><x:sheetData/></x:worksheet>)", PART);
    EXPECT_EQ(
        with_rows_added(sheet, 1, {two_cells()}, nullptr),
        "<x:worksheet " + MAIN +
            R"(><x:dimension ref="A1:C1"/><x:sheetData><x:row r="1"><x:c r="A1" s="3"><x:v>42</x:v></x:c>)"
            R"(<x:c r="C1" t="inlineStr"><x:is><x:t>a&lt;b &amp; c</x:t></x:is></x:c></x:row>)"
            R"(</x:sheetData></x:worksheet>)");
}

TEST(SheetEdit, ARowTakesTheFormattingOfTheRowAboveAndTheSlotOfAnEmptyRow) {
    const std::string xml =
        "<x:worksheet " + MAIN +
        R"(><x:sheetData><x:row r="1" spans="1:3" ht="20" hidden="1"><x:c r="A1"><x:v>1</x:v></x:c>)"
        R"(</x:row><x:row r="2" ht="9"/><x:row r="5"/></x:sheetData></x:worksheet>)";
    Worksheet sheet(xml, PART);
    const std::string out =
        with_rows_added(sheet, 2, {NewRow{{1, {"", NumberText{"7"}}}}}, &sheet.rows().front());
    std::string expected = xml;
    expected.replace(expected.find(R"(<x:row r="2" ht="9"/>)"), 21,
                     R"(<x:row r="2" ht="20"><x:c r="A2"><x:v>7</x:v></x:c></x:row>)");
    EXPECT_EQ(out, expected);
}

TEST(SheetEdit, NoRowIsAddedPastTheLastRowOfAWorksheet) {
    Worksheet sheet("<x:worksheet " + MAIN +
                        R"(><x:sheetData><x:row r="1048576"><x:c r="A1048576"><x:v>1</x:v></x:c></x:row>)"
                        R"(</x:sheetData></x:worksheet>)",
                    PART);
    try {
        with_rows_added(sheet, MAX_ROWS + 1, {two_cells()}, &sheet.rows().front());
        FAIL() << "added a row past the last";
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(),
                     "Part xl/worksheets/sheet1.xml is full: a worksheet holds at most 1048576 rows, so row "
                     "1048577 cannot be added");
    }
    EXPECT_THROW(with_rows_added(sheet, 2, {NewRow{{MAX_COLUMNS + 1, {}}}}, nullptr), WorkbookError);
}

// Rows 2 and 4 hold draws, row 3 lies between them; inserting before row 3 and before row 4
// must move both stored rows and every one of their cells, keep their styles, and grow
// the dimension by the rows added.
TEST(SheetEdit, InsertedRowsMoveTheRowsBelowWithTheirCellsAndStyles) {
    Worksheet sheet("<x:worksheet " + MAIN +
                        R"(><x:dimension ref="A1:B4"/><x:sheetData>)"
                        R"(<x:row r="1"><x:c r="A1"><x:v>0</x:v></x:c></x:row>)"
                        R"(<x:row r="2" ht="20"><x:c r="A2" s="3"><x:v>10</x:v></x:c></x:row>)"
                        R"(<x:row r="3"><x:c r="A3" s="3"><x:v>30</x:v></x:c><x:c r="B3" s="5"/></x:row>)"
                        R"(<x:row r="4"><x:c r="A4" s="4"><x:v>50</x:v></x:c></x:row>)"
                        R"(</x:sheetData></x:worksheet>)",
                    PART);
    const auto& rows = sheet.rows();
    std::vector<RowInsertion> insertions = {
        {4, {{1, {"4", NumberText{"40"}}}}, &rows[2]},
        {3, {{1, {"3", NumberText{"20"}}}}, &rows[1]},
        {5, {{1, {"4", NumberText{"60"}}}}, &rows[3]},
    };
    EXPECT_EQ(with_rows_inserted(sheet, insertions),
              "<x:worksheet " + MAIN +
                  R"(><x:dimension ref="A1:B7"/><x:sheetData>)"
                  R"(<x:row r="1"><x:c r="A1"><x:v>0</x:v></x:c></x:row>)"
                  R"(<x:row r="2" ht="20"><x:c r="A2" s="3"><x:v>10</x:v></x:c></x:row>)"
                  R"(<x:row r="3" ht="20"><x:c r="A3" s="3"><x:v>20</x:v></x:c></x:row>)"
                  R"(<x:row r="4"><x:c r="A4" s="3"><x:v>30</x:v></x:c><x:c r="B4" s="5"/></x:row>)"
                  R"(<x:row r="5"><x:c r="A5" s="4"><x:v>40</x:v></x:c></x:row>)"
                  R"(<x:row r="6"><x:c r="A6" s="4"><x:v>50</x:v></x:c></x:row>)"
                  R"(<x:row r="7"><x:c r="A7" s="4"><x:v>60</x:v></x:c></x:row>)"
                  R"(</x:sheetData></x:worksheet>)");
}

// What refers to cells by position would point at the wrong rows once they move.
TEST(SheetEdit, NoRowIsInsertedAboveCellsThatOthersReferToByPosition) {
    for (const std::string& extra :
         {std::string(R"(<x:c r="B3"><x:f>A2+1</x:f><x:v>11</x:v></x:c>)"), std::string()}) {
        const std::string tail =
            extra.empty() ? R"(<x:mergeCells><x:mergeCell ref="A2:B3"/></x:mergeCells>)" : "";
        Worksheet sheet("<x:worksheet " + MAIN +
                            R"(><x:sheetData><x:row r="2"><x:c r="A2"><x:v>1</x:v></x:c></x:row>)"
                            R"(<x:row r="3"><x:c r="A3"><x:v>2</x:v></x:c>)" +
                            extra + R"(</x:row></x:sheetData>)" + tail + "</x:worksheet>",
                        PART);
        EXPECT_THROW(with_rows_inserted(sheet, {{3, {{1, {"", NumberText{"9"}}}}, nullptr}}), WorkbookError)
            << (extra.empty() ? "merged cells" : "a formula");
        EXPECT_NO_THROW(with_rows_inserted(sheet, {{4, {{1, {"", NumberText{"9"}}}}, nullptr}}))
            << "rows still go at the end";
    }
}

}  // namespace
}  // namespace bv::xlsx
