#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace bv::test {

using ZipEntries = std::map<std::string, std::string>;

// Writes a zip archive with the given entries, deflated (or stored, uncompressed).
void write_zip(const std::filesystem::path& path, const ZipEntries& entries, bool store = false);
ZipEntries read_zip(const std::filesystem::path& path);

// The parts of a one-sheet workbook as Excel lays it out; the sheet's <sheetData> content
// and the shared strings are the caller's.
ZipEntries minimal_workbook(const std::string& sheet_data, const std::string& shared_strings = {},
                            const std::string& extra_sheet_children = {});

// Runs a Python snippet with openpyxl imported (as `openpyxl`) and `path` bound to the
// given file; returns its standard output. Fails the test when the script fails.
// An installed layout, so the seeds and the working copies are separate files: the
// program is in <root>/bin, the seeds in <root>/share/ballvane/data and the runtime root
// is the per-user folder <root>/user (BALLVANE_DATA_DIR).
class SeedWorkspace {
public:
    SeedWorkspace();
    ~SeedWorkspace();
    SeedWorkspace(const SeedWorkspace&) = delete;
    SeedWorkspace& operator=(const SeedWorkspace&) = delete;

    std::filesystem::path seed(const std::string& file_name) const;
    std::filesystem::path working(const std::string& file_name) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::optional<ScopedEnv> data_dir_;
};

std::string run_openpyxl(const std::filesystem::path& path, const std::string& body);

}  // namespace bv::test

namespace bv::test::cells {

// Cell markup for hand-made sheets; columns are letters, rows numbers.
std::string number(const std::string& ref, const std::string& value);
std::string text(const std::string& ref, const std::string& value);
std::string date(const std::string& ref, int serial);
std::string boolean(const std::string& ref, bool value);
std::string row(int index, const std::string& cells);
// The header row of the draw columns.
std::string header_row();

}  // namespace bv::test::cells
