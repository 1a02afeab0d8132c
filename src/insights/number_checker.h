#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/records.h"
#include "engine/game_rules.h"

namespace bv {

// How a typed line fares against the history and the latest official draw.
struct NumberCheckAnalysis {
    Numbers latest_main_numbers;  // ascending
    Numbers latest_main_hits;     // ascending
    int latest_main_hit_count = 0;
    std::optional<int> latest_bonus_number;  // Powerball games only
    bool latest_bonus_hit = false;
    int exact_match_count = 0;
    int best_match_count = 0;
    int close_match_threshold = 0;
    int close_match_count = 0;
    Numbers hot_hit_numbers;   // ascending
    Numbers cold_hit_numbers;  // ascending

    bool operator==(const NumberCheckAnalysis&) const = default;
};

struct NumberEntry {
    Numbers main_numbers;  // ascending
    Numbers powerball;     // empty or one number
};

// Every maximal run of decimal digits of any script is one number (base 10, leading
// zeros allowed); anything else separates. A run too long for an int reads as the
// largest int; validation compares the digits themselves, never this stand-in.
Numbers parse_number_tokens(std::string_view text);

// Throws ValueError with the user-facing message of the first failing test.
NumberEntry validate_number_entry(const std::string& game_name, std::string_view main_text,
                                  std::string_view powerball_text = {});

NumberCheckAnalysis analyze_number_entry(const Numbers& entry, const Numbers& powerball, const Draws& draws,
                                         const Numbers& latest_numbers, const GameRules& rules,
                                         const Numbers& hot = {}, const Numbers& cold = {});

// The body of the "Check Results" card.
std::string build_number_check_summary(const Numbers& entry, const Numbers& powerball,
                                       const NumberCheckAnalysis& analysis, const GameRules& rules);

}  // namespace bv
