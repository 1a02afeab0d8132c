#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "history/draw_records.h"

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

enum class DrawFate { Added, AlreadyStored, Conflict, Refused };

// What became of one result handed to the writer; `reason` says why for a conflict (what
// the stored row of that draw number holds) and a refusal.
struct DrawOutcome {
    std::int64_t draw_number = 0;
    DrawFate fate = DrawFate::Added;
    std::string reason;
};

// Asked, under the workbook's lock, about a draw not yet stored: the stored draws by
// number (those accepted earlier in the same write included) and the candidate. Returns
// why it is refused, or empty to write it. Stored draws carry their dates; their numbers
// are read only for the draw numbers of the write, which the writer compares itself, so
// that a write does not parse every row's numbers.
using DrawAdmission =
    std::function<std::string(const std::map<std::int64_t, DrawRecord>& ledger, const DrawRecord& candidate)>;

// Writes the results into the sheet headed by WORKBOOK_COLUMNS, deciding everything on the
// file as it stands under its lock: a draw number already stored is the same draw (numbers
// compared as sets) or a conflict, never overwritten; a result matching the numbers of a
// row without a draw number is already stored; `admit` may refuse the rest. Each new draw
// is inserted in draw-number order, after the last row of a lower number, styled like that
// row, rows below moving down; all of them with one save. One outcome per result that has
// a draw number and main numbers, in draw order. Throws like
// append_latest_result_to_workbook, leaving the file as it was.
std::vector<DrawOutcome> write_results_to_workbook(const std::filesystem::path& file_path,
                                                   const std::vector<LatestResult>& results,
                                                   const DrawAdmission& admit = {});

// Writes the one result by the rules of write_results_to_workbook. True when a row was written and saved;
// false when there was nothing to do. Throws (with the message to show) on an unreadable workbook, no target
// sheet, an unreadable draw date or a failed save; the file is then left as it was. Appends to one workbook
// are serialised; the save replaces the file atomically, so readers see the old or the new workbook, never a
// partial one.
bool append_latest_result_to_workbook(const std::filesystem::path& file_path,
                                      const LatestResult& latest_result);

}  // namespace bv
