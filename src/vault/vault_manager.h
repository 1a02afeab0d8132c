#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_document.h"
#include "common/records.h"
#include "vault/vault_records.h"

namespace bv {

namespace vault_manager {
inline constexpr int DEFAULT_RECENT_LIMIT = 10;
// The fewest main hits of a check Hit Watch shows (a Powerball hit is shown with any).
inline constexpr int HIT_WATCH_MAIN_HITS = 3;
}  // namespace vault_manager

// Saves the lines of one run in one batch and gives the new records in result order.
std::vector<SavedLine> add_saved_lines(std::string_view game_name, const std::vector<RunResult>& results,
                                       const std::filesystem::path& file_path,
                                       std::string_view batch_name = {}, std::string_view draw_schedule = {},
                                       const std::vector<std::string>& draw_days = {});

// Removes the line and its checks; false (and nothing written) when no line has the id.
bool delete_saved_line(std::string_view saved_line_id, const std::filesystem::path& file_path);

// Checks the game's saved lines against the draw, once per line and draw number, and
// gives the new checks in saved-line order (empty when nothing new was checked). The
// defaults are the game's current official schedule and its days; they fill the
// schedule and days of lines saved without them.
std::vector<TrackedResult> track_latest_result(std::string_view game_name, const LatestResult& latest_result,
                                               const std::filesystem::path& file_path,
                                               std::string_view default_draw_schedule = {},
                                               const std::vector<std::string>& default_draw_days = {});

VaultSnapshot get_game_snapshot(std::string_view game_name, const std::filesystem::path& file_path,
                                int recent_limit = vault_manager::DEFAULT_RECENT_LIMIT);

namespace detail {
// The draw days of a line: the valid day names of the list (any case, first spelling
// kept once), else those the schedule text names.
std::vector<std::string> normalize_draw_days(std::string_view draw_schedule, const Json& draw_days);
// The English day name of the draw, from its display name or its date; "" when unknown.
std::string get_draw_weekday_name(const LatestResult& latest_result);
std::string build_match_label(std::string_view game_name, int main_hits, bool bonus_hit);
}  // namespace detail

}  // namespace bv
