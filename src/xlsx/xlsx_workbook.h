#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "xlsx/cell_values.h"
#include "xlsx/serial_dates.h"
#include "xlsx/shared_strings.h"
#include "xlsx/worksheet.h"
#include "xlsx/xlsx_package.h"

namespace bv::xlsx {

struct SheetInfo {
    std::string name;
    std::string part;
};

// An opened workbook: worksheets in workbook order, date system, shared strings and
// which cell styles show dates. Reading never changes the file. A fault in the shared
// strings is reported by every reading of cells rather than by the opening (and not at
// all when no cells are read), as a sheet that holds no text needs none of them.
class Workbook {
public:
    explicit Workbook(Package package);
    static Workbook open(const std::filesystem::path& path);

    const std::vector<SheetInfo>& worksheets() const { return sheets_; }
    bool date1904() const { return date1904_; }

    // Reads and scans a worksheet part.
    Worksheet read_worksheet(std::size_t index);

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

    Package& package() { return package_; }

private:
    // Every reading of cells first checks that the shared strings were read.
    void settle_shared_strings() const;
    void load_shared_strings(const std::string& part);

    void decode_row(const Worksheet& sheet, const Worksheet::RowRecord& row, std::vector<Cell>& buffer,
                    std::deque<std::string>& arena, const std::vector<bool>* decode_columns) const;

    void load_workbook_part();
    void load_styles(const std::string& part);

    Package package_;
    std::string workbook_part_;
    std::vector<SheetInfo> sheets_;
    bool date1904_ = false;
    SharedStrings strings_;
    std::exception_ptr strings_failure_;
    std::vector<bool> date_styles_;
};

template <typename Visit>
void Workbook::for_each_row(const Worksheet& sheet, Visit&& visit,
                            const std::vector<bool>* decode_columns) const {
    settle_shared_strings();
    std::vector<Cell> buffer;
    std::deque<std::string> arena;
    for (const Worksheet::RowRecord& record : sheet.rows()) {
        decode_row(sheet, record, buffer, arena, decode_columns);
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
