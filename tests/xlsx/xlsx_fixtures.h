#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "xlsx/cell_values.h"

namespace bv::test {

using ZipEntries = std::map<std::string, std::string>;

// Writes a zip archive with the given entries, deflated (or stored, uncompressed).
void write_zip(const std::filesystem::path& path, const ZipEntries& entries, bool store = false);
ZipEntries read_zip(const std::filesystem::path& path);

// A field that both headers of a zip entry, its local and its central one, carry.
enum class ZipHeaderField { Crc, Size };
// Sets that field of entry `name` in both its headers, as damage or a hostile writer would,
// leaving the entry's data as it is.
void patch_zip_entry(std::string& archive, const std::string& name, ZipHeaderField field,
                     std::uint32_t value);

// The parts of a one-sheet workbook as Excel lays it out; the sheet's <sheetData> content
// and the shared strings are the caller's.
ZipEntries minimal_workbook(const std::string& sheet_data, const std::string& shared_strings = {},
                            const std::string& extra_sheet_children = {});

// Runs a Python snippet with openpyxl imported (as `openpyxl`) and `path` bound to the
// given file; returns its standard output. Fails the test when the script fails.
std::string run_openpyxl(const std::filesystem::path& path, const std::string& body);

// A cell's value kept past its row walk, holding its text itself.
struct CellValue {
    xlsx::CellKind kind = xlsx::CellKind::Empty;
    std::int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text;
    xlsx::DateTime date_time;

    static CellValue of(const xlsx::CellView& view);
    xlsx::CellView view() const;

    static CellValue of_integer(std::int64_t value);
    static CellValue of_real(double value);
    static CellValue of_text(std::string value);
    static CellValue of_boolean(bool value);
    static CellValue of_date_time(const xlsx::DateTime& value);
    static CellValue of_error(std::string code);
};

}  // namespace bv::test

namespace bv::test::cells {

// Cell markup for hand-made sheets; columns are letters, rows numbers.
std::string number(const std::string& ref, const std::string& value);
std::string text(const std::string& ref, const std::string& value);
std::string date(const std::string& ref, int serial);
std::string boolean(const std::string& ref, bool value);
std::string row(int index, const std::string& cells);

}  // namespace bv::test::cells
