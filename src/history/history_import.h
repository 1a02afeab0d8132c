#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/workspace.h"
#include "history/draw_records.h"

namespace bv {

// Largest file an import reads.
inline constexpr std::size_t MAX_IMPORT_FILE_BYTES = 64u << 20;

// The rows of a CSV file of draws: the columns of the public draw collections (a header
// naming product, draw_number, draw_date, primary and secondary, numbers separated by
// blanks) or the simple form draw number, date, main numbers, supplementary or Powerball
// (numbers in one field separated by blanks or commas, or each in a field of its own),
// with or without a header. A byte-order mark, CRLF line ends and quoted fields are read.
std::vector<SourceRow> parse_history_csv(std::string_view text, std::string_view game_name);

// The rows of an import file: an xlsx workbook (by its zip signature, read by
// read_workbook_rows) or a CSV file. Throws IoError / the workbook reader's errors.
std::vector<SourceRow> read_import_file(const std::filesystem::path& file_path, std::string_view game_name);

struct ImportIssue {
    std::size_t line = 0;
    std::string reason;
};

struct ImportSummary {
    std::size_t added = 0;
    std::size_t already_present = 0;
    std::vector<ImportIssue> conflicts;  // same draw, other numbers: never overwritten
    std::vector<ImportIssue> rejected;   // rows that are no draw of the game, or not a plausible one
    std::vector<ImportIssue> warnings;   // added draws dated off the game's usual draw days
    bool cancelled = false;              // nothing was written
};

// "12 added, 3 already present, 1 conflict, 2 rejected."
std::string describe_import_summary(const ImportSummary& summary);

// Called as rows are checked (done of total); returning false cancels the import.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Merges rows into the workbook. A numbered row is decided by its draw number on the
// workbook as it stands under its lock: the same numbers are already present, others a
// conflict (the stored draw stays); a new one is checked (draw_admission_problem) and
// inserted in its place, all with one save. A row without a draw number is only matched
// by date and numbers (present or a conflict), else rejected. A draw number given twice in
// the file is reported; with other numbers, neither is taken. Rows that are no draw of the
// game are rejected with their reason; added draws dated off the usual days are warned
// about. A cancelled or failed import (the exception propagates) leaves the workbook as it was.
ImportSummary merge_rows_into_workbook(const std::filesystem::path& workbook_path, std::string_view game_name,
                                       const std::vector<SourceRow>& rows,
                                       const ImportProgress& progress = {});

// read_import_file, then merge_rows_into_workbook into the game's working workbook.
ImportSummary import_history_file(const Workspace& workspace, std::string_view game_name,
                                  const std::filesystem::path& file_path,
                                  const ImportProgress& progress = {});

}  // namespace bv
