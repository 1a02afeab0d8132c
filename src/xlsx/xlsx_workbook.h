#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "common/worker_pool.h"
#include "xlsx/xlsx_package.h"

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
    // Texts and error codes. In a row walk this views the workbook's shared strings or the
    // sheet's text rather than copying them per cell; a value made otherwise, or kept with
    // own(), holds its text itself (copies then view their own).
    std::string_view text;
    DateTime date_time;

    CellValue() = default;
    CellValue(const CellValue& other);
    CellValue(CellValue&& other) noexcept;
    CellValue& operator=(const CellValue& other);
    CellValue& operator=(CellValue&& other) noexcept;
    ~CellValue() = default;

    void set_text(std::string value);
    // Copies a viewed text into the value, so it outlives the workbook it came from.
    void own();

    static CellValue of_integer(std::int64_t value);
    static CellValue of_real(double value);
    static CellValue of_text(std::string value);
    static CellValue of_boolean(bool value);
    static CellValue of_date_time(const DateTime& value);
    static CellValue of_error(std::string code);

private:
    bool text_is_owned() const { return text.data() == owned_.data() && !owned_.empty(); }
    std::string owned_;
};

struct Cell {
    int column = 0;  // 1-based
    CellValue value;
    // The cell's s and t attributes ("" when absent); views into the sheet being read.
    std::string_view style;
    std::string_view type;
};

struct Row {
    int index = 0;                           // 1-based
    std::size_t xml_begin = 0, xml_end = 0;  // the row element's span in the sheet's text
    std::vector<Cell> cells;                 // ascending columns
};

// One row during a row walk: the cells are valid only inside the visit.
struct SheetRow {
    int index = 0;
    std::size_t xml_begin = 0, xml_end = 0;  // the row element's span in the sheet's text
    const Cell* cells = nullptr;
    std::size_t cell_count = 0;
    const Cell* begin() const { return cells; }
    const Cell* end() const { return cells + cell_count; }
};

// The cells of one worksheet, rows ascending. max_row and max_column are the extent of
// the cells present (valued or only styled), 0 for a sheet without cells.
struct SheetData {
    std::vector<Row> rows;
    int max_row = 0;
    int max_column = 0;
};

struct SheetInfo {
    std::string name;
    std::string part;
};

// A worksheet's extent: rows 1 to 1,048,576, columns A to XFD.
inline constexpr int MAX_ROWS = 1'048'576;
inline constexpr int MAX_COLUMNS = 16'384;

// "B12" -> column 2, row 12; false when the text is not a cell reference inside a
// worksheet's extent.
bool parse_cell_reference(std::string_view text, int& column, int& row);
std::string column_letters(int column);

// Excel's escape of characters XML cannot carry ("_x000D_"), undone.
std::string unescape_ooxml(std::string_view text);

// Where an element lies in a part's text: its start tag from `begin` ('<') to
// `start_tag_end` (one past '>'), its end tag from `end_tag_begin` to `end`; a
// self-closing element has no end tag (both equal `start_tag_end`).
struct ElementSpan {
    std::size_t begin = 0, start_tag_end = 0, end_tag_begin = 0, end = 0;
    bool self_closing = false;
    std::string_view name;  // qualified, as written
};

// A worksheet part read in one forward pass: its text, and its rows and cells as spans of
// that text (character data that needed references replaced is kept beside it). Nothing
// is decoded until the rows are walked, so rows written out of order can be put in order
// first; the spans also let the sheet be edited in place. Cells hold views into it, so it
// stays where it was made.
class Worksheet {
public:
    // WorkbookError when the text is not well-formed or not a worksheet.
    Worksheet(std::string xml, std::string part);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::string& xml() const { return xml_; }
    const std::string& part() const { return part_; }
    // The first sheetData element, and the last dimension element, of the worksheet.
    const std::optional<ElementSpan>& sheet_data() const { return sheet_data_; }
    const std::optional<ElementSpan>& dimension() const { return dimension_; }

    // Offsets into the text, or into the decoded text beside it.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct CellRecord {
        int column = 0;
        Span type, style, value;
        std::uint8_t flags = 0;  // the Flag bits below
    };
    enum Flag : std::uint8_t { HasValue = 1, TypeDecoded = 2, StyleDecoded = 4, ValueDecoded = 8 };
    struct RowRecord {
        int index = 0;
        std::size_t xml_begin = 0, xml_end = 0;
        std::uint32_t first_cell = 0, cell_count = 0;
    };

    // Rows ascending (stable for repeated numbers), each with its cells ascending.
    const std::vector<RowRecord>& rows() const { return rows_; }
    const CellRecord& cell(std::size_t index) const { return cells_[index]; }
    std::string_view view(Span span, bool decoded) const {
        return std::string_view(decoded ? decoded_ : xml_).substr(span.offset, span.size);
    }

private:
    class Scan;

    std::string xml_;
    std::string part_;
    std::string decoded_;
    std::vector<RowRecord> rows_;
    std::vector<CellRecord> cells_;
    std::optional<ElementSpan> sheet_data_;
    std::optional<ElementSpan> dimension_;
};

// An opened workbook: worksheets in workbook order, date system, shared strings and
// which cell styles show dates. Reading never changes the file. The shared strings are
// parsed on a worker of the pool while the caller goes on (to inflate a sheet, say), so a
// fault in them is reported by every reading of cells rather than by the opening (and not
// at all when no cells are read).
class Workbook {
public:
    explicit Workbook(Package package);
    static Workbook open(const std::filesystem::path& path);

    const std::vector<SheetInfo>& worksheets() const { return sheets_; }
    bool date1904() const { return date1904_; }
    bool is_date_style(int style_index) const;

    // Reads and scans a worksheet part.
    Worksheet read_worksheet(std::size_t index);
    SheetData read_sheet(const Worksheet& sheet) const;

    // Visits the rows in ascending row order with their cells in ascending column order
    // (as a view valid during the call): visit(const SheetRow&), which may return false to
    // stop. Rows and cells are decoded into reused buffers, so a large sheet costs no
    // allocation per cell. With `decode_columns`, only cells of the columns it marks get
    // their values (the others read as empty; an empty list decodes all); the visitor may
    // change it between rows.
    template <typename Visit>
    void for_each_row(const Worksheet& sheet, Visit&& visit,
                      const std::vector<bool>* decode_columns = nullptr) const;

    // Reads worksheet `index` and visits its rows as for_each_row does (without a column
    // filter). A sheet of the usual layout is decoded as it is scanned, in one pass that keeps
    // no record of its cells; any other is read through Worksheet. When a sheet turns out to
    // need that only after rows were visited, restart() is called and the rows are visited
    // again from the first. A part that is not well-formed throws, possibly after visits.
    void visit_rows(std::size_t index, const std::function<bool(const SheetRow&)>& visit,
                    const std::function<void()>& restart);

    // visit_rows on several threads: the rows of a large sheet of the usual layout are cut
    // into up to `limits.most` runs of whole rows, of about `limits.min_bytes` of the
    // sheet's text or more, and the runs are read at once. visit(run, row) gets each run's
    // rows in order, from several threads at a time; every row of run k lies before every
    // row of run k + 1. Any other sheet is visited as one run on this thread, after
    // restart() when rows were visited already; those may include text that only looks like
    // rows (inside a comment, say), so restart() must drop everything. An exception from the
    // visitor in a run also sends the sheet to the general reading, which visits the rows
    // again and lets it through where it belongs. Returns the number of runs.
    struct RunLimits {
        std::size_t most = 1;
        std::size_t min_bytes = std::size_t{256} << 10;
    };
    using RunVisit = std::function<void(std::size_t run, const SheetRow&)>;
    std::size_t visit_row_runs(std::size_t index, const RunLimits& limits, const RunVisit& visit,
                               const std::function<void()>& restart);

    Package& package() { return package_; }

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool decoded = false;  // in `text` rather than in `xml`
    };
    // The shared strings: those written plainly are viewed in the part's own text, the
    // others decoded into one buffer beside it (a workbook may hold tens of thousands).
    struct SharedStrings {
        std::string xml;
        std::string text;
        std::vector<Span> spans;
    };
    static SharedStrings parse_shared_strings(std::string bytes, const std::string& part);
    // The table being parsed, settled once (from whichever thread reads cells first) into
    // the table or the fault that every later reading reports again. Held apart so that
    // the workbook stays movable.
    struct PendingStrings {
        std::once_flag settled;
        EarlyTask<SharedStrings> parse;
        SharedStrings table;
        std::exception_ptr failure;
    };
    // Every reading of cells first waits here for the shared strings.
    void settle_shared_strings() const;

    void decode_row(const Worksheet& sheet, const Worksheet::RowRecord& row, std::vector<Cell>& buffer,
                    const std::vector<bool>* decode_columns) const;
    void decode_cell(const Worksheet& sheet, const Worksheet::CellRecord& record, CellValue& out) const;
    void shared_string_value(std::size_t index, CellValue& out) const;
    bool decode_typed_value(std::string_view kind, std::string_view value, CellValue& out) const;
    void decode_value(std::string_view kind, std::string_view style, std::string_view value,
                      CellValue& out) const;
    using RowVisit = std::function<bool(std::size_t run, const SheetRow&)>;
    std::size_t read_rows(std::size_t index, const RunLimits& limits, const RowVisit& visit,
                          const std::function<void()>& restart);
    bool stream_rows(const std::string& xml, const std::string& part, const RunLimits& limits,
                     const RowVisit& visit, bool& visited, std::size_t& runs) const;

    void load_workbook_part();
    void load_styles(const std::string& part);

    Package package_;
    std::string workbook_part_;
    std::vector<SheetInfo> sheets_;
    bool date1904_ = false;
    std::unique_ptr<PendingStrings> strings_ = std::make_unique<PendingStrings>();
    std::vector<bool> date_styles_;
};

// The element's namespace is a spreadsheet main namespace (transitional or strict).
bool is_spreadsheet_element(pugi::xml_node node, std::string_view local);

template <typename Visit>
void Workbook::for_each_row(const Worksheet& sheet, Visit&& visit,
                            const std::vector<bool>* decode_columns) const {
    settle_shared_strings();
    std::vector<Cell> buffer;
    for (const Worksheet::RowRecord& record : sheet.rows()) {
        decode_row(sheet, record, buffer, decode_columns);
        SheetRow row;
        row.index = record.index;
        row.xml_begin = record.xml_begin;
        row.xml_end = record.xml_end;
        row.cells = buffer.data();
        row.cell_count = record.cell_count;
        if constexpr (std::is_same_v<decltype(visit(static_cast<const SheetRow&>(row))), bool>) {
            if (!visit(static_cast<const SheetRow&>(row)))
                return;
        } else {
            visit(static_cast<const SheetRow&>(row));
        }
    }
}

}  // namespace bv::xlsx
