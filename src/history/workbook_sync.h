#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/workspace.h"

namespace bv {

inline constexpr std::array<std::string_view, 4> WORKBOOK_COLUMNS = {"Draw#", "Date", "Winning Numbers",
                                                                     "Supplementary"};

// The working copy, created from the seed (copied whole to a temporary file and renamed,
// keeping modification time and permissions) when it does not exist yet; the seed path
// when no working copy could be made. Concurrent callers for one path wait for the one
// copy, so nobody sees a half-copied workbook. Copy failures propagate (IoError,
// std::filesystem::filesystem_error).
std::filesystem::path ensure_writable_workbook(const std::filesystem::path& runtime_file_path,
                                               const std::filesystem::path& bundled_file_path);

// Appends the result as a new row of the sheet headed by WORKBOOK_COLUMNS unless its draw
// number or its numbers are already there. True when a row was written and saved; false
// when there was nothing to do. Throws (with the message to show) on an unreadable
// workbook, no target sheet, an unreadable draw date or a failed save; the file is then
// left as it was. Appends to one workbook are serialised; the save replaces the file
// atomically, so readers see the old or the new workbook, never a partial one.
bool append_latest_result_to_workbook(const std::filesystem::path& file_path,
                                      const LatestResult& latest_result);

// Appends several results, in the order given, by the rules of
// append_latest_result_to_workbook (a result whose draw number or numbers are already in
// the sheet, or earlier in the list, is passed over; one without a draw number or main
// numbers too), with one save for all of them. Returns how many rows were written; throws
// like append_latest_result_to_workbook, leaving the file as it was.
std::size_t append_results_to_workbook(const std::filesystem::path& file_path,
                                       const std::vector<LatestResult>& results);

// The record's latest_result appended to the game's working workbook (seeded when
// needed); false without a latest result or without a workbook file. Throws like
// append_latest_result_to_workbook.
bool persist_latest_result_to_workbook(const Workspace& workspace, std::string_view game_name,
                                       const OfficialGameData& official_data);

}  // namespace bv
