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
        with_row_added(sheet, 1, two_cells(), nullptr),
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
    const std::string out = with_row_added(sheet, 2, {{1, {"", NumberText{"7"}}}}, &sheet.rows().front());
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
        with_row_added(sheet, MAX_ROWS + 1, two_cells(), &sheet.rows().front());
        FAIL() << "added a row past the last";
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(),
                     "Part xl/worksheets/sheet1.xml is full: a worksheet holds at most 1048576 rows, so row "
                     "1048577 cannot be added");
    }
    EXPECT_THROW(with_row_added(sheet, 2, {{MAX_COLUMNS + 1, {}}}, nullptr), WorkbookError);
}

}  // namespace
}  // namespace bv::xlsx
