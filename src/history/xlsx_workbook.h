#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "history/xlsx_package.h"

namespace bv::xlsx {

namespace ns {
inline constexpr const char* MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* MAIN_STRICT = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr const char* RELATIONSHIPS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* RELATIONSHIPS_STRICT = "http://purl.oclc.org/ooxml/officeDocument/relationships";
}  // namespace ns

// A calendar date and time as a cell holds it: no zone.
struct DateTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
    bool operator==(const DateTime&) const = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(int year, int month, int day);
void civil_from_days(std::int64_t days, int& year, int& month, int& day);

// Serial day numbers: the 1900 system counts from 1899-12-30 and keeps its phantom
// 1900-02-29 (serials below 60 are one day later than the plain count); the 1904
// system counts from 1904-01-01. Never through local time.
DateTime serial_to_datetime(double serial, bool date1904);
double datetime_to_serial(const DateTime& value, bool date1904);

// Whether a number format shows a date or time: the built-in date ids, or a custom code
// with date or time letters outside quotes, escapes and bracketed sections other than
// elapsed-time ones ([h], [mm], [ss]).
bool is_builtin_date_format(int format_id);
bool is_date_format_code(std::string_view code);

enum class CellKind { Empty, Integer, Real, Text, Boolean, DateTime, Error };

struct CellValue {
    CellKind kind = CellKind::Empty;
    std::int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text;  // texts and error codes
    DateTime date_time;

    static CellValue of_integer(std::int64_t value);
    static CellValue of_real(double value);
    static CellValue of_text(std::string value);
    static CellValue of_boolean(bool value);
    static CellValue of_date_time(const DateTime& value);
    static CellValue of_error(std::string code);
};

struct Cell {
    int column = 0;  // 1-based
    CellValue value;
    pugi::xml_node node;
};

struct Row {
    int index = 0;  // 1-based
    pugi::xml_node node;
    std::vector<Cell> cells;  // ascending columns
};

// The cells of one worksheet, rows ascending. max_row and max_column are the extent of
// the cells present (valued or only styled), 0 for a sheet without cells.
// One row during a row walk: the cells are valid only inside the visit.
struct SheetRow {
    int index = 0;
    pugi::xml_node node;
    const Cell* cells = nullptr;
    std::size_t cell_count = 0;
    const Cell* begin() const { return cells; }
    const Cell* end() const { return cells + cell_count; }
};

struct SheetData {
    std::vector<Row> rows;
    int max_row = 0;
    int max_column = 0;
};

struct SheetInfo {
    std::string name;
    std::string part;
};

// "B12" -> column 2, row 12; false when the text is not a cell reference.
bool parse_cell_reference(std::string_view text, int& column, int& row);
std::string column_letters(int column);

// Excel's escape of characters XML cannot carry ("_x000D_"), undone.
std::string unescape_ooxml(std::string_view text);

// The attributes of a cell element that reading needs, gathered in one pass.
struct CellAttributes {
    const char* reference = "";
    const char* type = "";
    const char* style = "";
    bool declares_namespace = false;
};
CellAttributes read_cell_attributes(pugi::xml_node cell);

// Qualified names of a cell and its children when they use the prefix of `parent`.
struct CellNames {
    explicit CellNames(pugi::xml_node parent);
    std::string c, v, is;
};

// An opened workbook: worksheets in workbook order, date system, shared strings and
// which cell styles show dates. Reading never changes the file.
class Workbook {
public:
    explicit Workbook(Package package);
    static Workbook open(const std::filesystem::path& path);

    const std::vector<SheetInfo>& worksheets() const { return sheets_; }
    bool date1904() const { return date1904_; }
    bool is_date_style(int style_index) const;

    // Parses a worksheet part; the default options are the fast ones for reading.
    pugi::xml_document parse_sheet(std::size_t index, unsigned options = READ_OPTIONS);
    SheetData read_sheet(const pugi::xml_document& sheet) const;
    CellValue cell_value(pugi::xml_node cell) const;
    // Fills `out` in place, reusing its text buffer.
    void decode_cell(pugi::xml_node cell, CellValue& out) const;

    // Visits the rows in ascending row order with their cells in ascending column order
    // (as a view valid during the call): visit(const SheetRow&), which may return false to
    // stop. Rows and cells are decoded into reused buffers, so a large sheet costs no
    // allocation per cell. With `decode_columns`, only cells of the columns it marks get
    // their values (the others read as empty; an empty list decodes all); the visitor may
    // change it between rows.
    template <typename Visit>
    void for_each_row(const pugi::xml_document& sheet, Visit&& visit,
                      const std::vector<bool>* decode_columns = nullptr) const;

    static constexpr unsigned READ_OPTIONS = pugi::parse_cdata | pugi::parse_escapes;

    Package& package() { return package_; }

private:
    struct RowRef {
        int index;
        pugi::xml_node node;
    };
    std::vector<RowRef> sorted_rows(const pugi::xml_document& sheet) const;
    void decode_row(pugi::xml_node row, std::vector<Cell>& buffer, std::size_t& count,
                    const std::vector<bool>* decode_columns) const;
    void decode_cell(pugi::xml_node cell, const CellAttributes& attributes, const CellNames& names,
                     CellValue& out) const;

    void load_workbook_part();
    void load_shared_strings(const std::string& part);
    void load_styles(const std::string& part);

    Package package_;
    std::string workbook_part_;
    std::vector<SheetInfo> sheets_;
    bool date1904_ = false;
    std::vector<std::string> shared_strings_;
    std::vector<bool> date_styles_;
};

// The element's namespace is a spreadsheet main namespace (transitional or strict).
bool is_spreadsheet_element(pugi::xml_node node, std::string_view local);

template <typename Visit>
void Workbook::for_each_row(const pugi::xml_document& sheet, Visit&& visit,
                            const std::vector<bool>* decode_columns) const {
    std::vector<Cell> buffer;
    for (const RowRef& ref : sorted_rows(sheet)) {
        SheetRow row;
        row.index = ref.index;
        row.node = ref.node;
        decode_row(ref.node, buffer, row.cell_count, decode_columns);
        row.cells = buffer.data();
        if constexpr (std::is_same_v<decltype(visit(static_cast<const SheetRow&>(row))), bool>) {
            if (!visit(static_cast<const SheetRow&>(row)))
                return;
        } else {
            visit(static_cast<const SheetRow&>(row));
        }
    }
}

}  // namespace bv::xlsx
