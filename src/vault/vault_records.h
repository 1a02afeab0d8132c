#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "common/records.h"

namespace bv {

// One saved line, in the key order of the stored document.
struct SavedLine {
    std::string id;
    std::string game;
    std::string name;
    Numbers numbers;
    std::string bonus_label;
    Numbers bonus_numbers;
    std::string result_type;
    std::optional<int> score;
    std::string created_at;
    std::string draw_schedule;
    std::vector<std::string> draw_days;
    // The stored keys this program does not know, in their order, so a rewrite keeps them.
    Json extras = Json::object();
};

// What a check won, from its own numbers and the record's dividends. Checks stored
// before divisions were kept have none.
struct TrackedWinnings {
    int supp_hits = 0;
    std::optional<int> division;  // the best one for a system line
    std::optional<double> prize;  // the dividend per line, or a system's total
    std::string prize_text;
    // Division to winning lines, for a line of more numbers than the game draws.
    std::optional<std::map<int, long long>> system_divisions;
    Dividends dividends;  // the record's
};

// One check of one saved line against one draw, in the key order of the stored document.
struct TrackedResult {
    std::string saved_line_id;
    std::string saved_line_name;
    std::string game;
    DrawNumber draw_number;
    std::string draw_date;
    std::string checked_at;
    Numbers saved_numbers;
    Numbers saved_bonus_numbers;
    std::string saved_draw_schedule;
    std::vector<std::string> saved_draw_days;
    std::string draw_weekday;
    int main_hits = 0;
    Numbers hit_numbers;
    bool bonus_hit = false;
    Numbers latest_main_numbers;
    Numbers latest_bonus_numbers;
    std::string match_label;
    std::optional<TrackedWinnings> winnings;
    Json extras = Json::object();
};

// A saved line with what its checks came to.
struct SavedLineSummary {
    SavedLine line;
    int checks_count = 0;
    std::optional<TrackedResult> latest_result;
    std::optional<TrackedResult> best_result;
};

// What get_game_snapshot gives for one game.
struct VaultSnapshot {
    std::vector<SavedLineSummary> saved_lines;   // newest save first
    std::vector<TrackedResult> tracked_results;  // newest first, at most recent_limit
    std::vector<TrackedResult> recent_hits;      // 3+ main hits or a Powerball, newest first, capped
    int total_saved_lines = 0;
    int total_tracked_results = 0;
    std::optional<TrackedResult> best_hit;
};

// The readers take any stored value: a missing key or one of the wrong kind reads as
// its default (a name as "Saved Line"), whole numbers by json_whole_number.
SavedLine saved_line_from_json(const Json& entry);
TrackedResult tracked_result_from_json(const Json& entry);

// The stored forms: the known keys in their order, then the extras.
Json to_json(const SavedLine& line);
Json to_json(const TrackedResult& result);
// A summary is its line with checks_count, latest_result and best_result (null when none).
Json to_json(const SavedLineSummary& summary);
// The snapshot as one object, keys in the order of the struct; best_hit null when none.
Json to_json(const VaultSnapshot& snapshot);

}  // namespace bv
