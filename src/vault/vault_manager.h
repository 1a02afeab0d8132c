#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_document.h"
#include "common/records.h"

namespace bv {

namespace vault_manager {
inline constexpr int DEFAULT_RECENT_LIMIT = 10;
}  // namespace vault_manager

// Stored records stay JSON objects so that keys this store does not know, and their
// order, survive a rewrite. A SavedLine has the keys id, game, name, numbers,
// bonus_label, bonus_numbers, result_type, score, created_at, draw_schedule,
// draw_days; a TrackedResult saved_line_id, saved_line_name, game, draw_number,
// draw_date, checked_at, saved_numbers, saved_bonus_numbers, saved_draw_schedule,
// saved_draw_days, draw_weekday, main_hits, hit_numbers, bonus_hit,
// latest_main_numbers, latest_bonus_numbers, match_label, then the division fields of
// vault/tracked_divisions.h (absent from checks stored before them).
using SavedLine = Json;
using TrackedResult = Json;

// What get_game_snapshot gives for one game. Each saved_lines entry is a copy of the
// SavedLine with checks_count, latest_result and best_result (null when none) added.
struct VaultSnapshot {
    std::vector<Json> saved_lines;               // newest save first
    std::vector<TrackedResult> tracked_results;  // newest first, at most recent_limit
    std::vector<TrackedResult> recent_hits;      // 3+ main hits or a Powerball, newest first, capped
    int total_saved_lines = 0;
    int total_tracked_results = 0;
    std::optional<TrackedResult> best_hit;
};

// The snapshot as one object, keys in the order of the struct; best_hit null when none.
Json to_json(const VaultSnapshot& snapshot);

// The whole document, missing lists filled in.
Json load_vault(const std::filesystem::path& file_path);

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

// A draw number as text: a stored whole number in decimal, a text as it is, "" when absent.
// Two draw numbers are the same draw when these texts are equal.
std::string draw_number_text(const Json& draw_number);

namespace detail {
// The draw days of a line: the valid day names of the list (any case, first spelling
// kept once), else those the schedule text names.
std::vector<std::string> normalize_draw_days(std::string_view draw_schedule, const Json& draw_days);
// The English day name of the draw, from its display name or its date; "" when unknown.
std::string get_draw_weekday_name(const LatestResult& latest_result);
std::string build_match_label(std::string_view game_name, int main_hits, bool bonus_hit);
}  // namespace detail

}  // namespace bv
