#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/records.h"
#include "engine/game_rules.h"

namespace bv {

// The five components of a line's score and the counts behind them.
struct ScoreBreakdown {
    Numbers hot_hits;   // ascending
    Numbers cold_hits;  // ascending
    int even_count = 0;
    int odd_count = 0;
    int low_count = 0;
    int mid_count = 0;
    int high_count = 0;
    int consecutive_pairs = 0;
    int hot_points = 0;
    int cold_points = 0;
    int balance_points = 0;
    int spread_points = 0;
    int spacing_points = 0;
    int total = 0;

    bool operator==(const ScoreBreakdown&) const = default;
};

struct LineDnaProfile {
    std::string title;
    std::string result_type;
    Numbers numbers;  // as given
    int score = 0;
    ScoreBreakdown score_breakdown;
    Numbers overdue_hits;         // ascending
    Numbers latest_hits;          // ascending
    Numbers latest_main_numbers;  // in the order of the latest list
    int span = 0;
    int sum_total = 0;

    bool operator==(const LineDnaProfile&) const = default;
};

struct RunDnaReport {
    std::vector<LineDnaProfile> profiles;
    std::optional<LineDnaProfile> best_profile;
    int line_count = 0;
    int smart_line_count = 0;
    int system_line_count = 0;
    Numbers coverage_numbers;  // ascending, every number of every line
    int coverage_count = 0;
    int coverage_percent = 0;
    Numbers hot_coverage;
    Numbers cold_coverage;
    Numbers overdue_coverage;
    Numbers latest_coverage;
    // Rounded to one decimal place; shown as the whole number 0 when the run has
    // fewer than two lines (no pairs).
    double average_overlap = 0;
    int max_overlap = 0;
    std::optional<double> average_score;         // one decimal, "Game" profiles
    std::optional<double> average_system_score;  // one decimal, "System Game" profiles
    Numbers latest_main_numbers;

    bool operator==(const RunDnaReport&) const = default;
};

// One Draw DNA insight card: (title, body).
using DnaCard = std::pair<std::string, std::string>;

// Components of score_line under the same rules; `total` equals score_line's score.
ScoreBreakdown score_line_breakdown(const Numbers& line, const Numbers& hot, const Numbers& cold,
                                    int max_range);

// The first `main` entries of the latest list that lie in 1..range, in list order;
// a dropped entry is not replaced by a later one.
Numbers latest_main_numbers(const Numbers& latest_numbers, const GameRules& rules);

LineDnaProfile build_line_dna(const std::string& title, const std::string& result_type,
                              const Numbers& numbers, const GameRules& rules, const Numbers& hot,
                              const Numbers& cold, const Numbers& overdue, const Numbers& latest_numbers = {},
                              std::optional<int> score = std::nullopt);
std::string describe_line_style(const LineDnaProfile& profile);
std::string summarize_line_dna(const LineDnaProfile& profile);

RunDnaReport build_run_dna(const std::vector<RunResult>& results, const GameRules& rules, const Numbers& hot,
                           const Numbers& cold, const Numbers& overdue, const Numbers& latest_numbers = {});
std::string describe_run_signature(const RunDnaReport& report);
std::string summarize_run_dna(const RunDnaReport& report);
std::string summarize_diversity_dna(const RunDnaReport& report);

// "Run Signature", the "{title} Spotlight" card when there is a best profile, then
// "Coverage & Diversity".
std::vector<DnaCard> build_run_dna_cards(const RunDnaReport& report);

// A value rounded to one decimal place from its exact double value, ties to even.
double round_one_decimal(double value);
// Always exactly one digit after the point ("2.0", "72.5").
std::string format_one_decimal(double value);

}  // namespace bv
