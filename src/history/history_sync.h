#pragma once

#include <string_view>

#include "common/records.h"

namespace bv {

// The first `main` values of the official numbers that lie in 1..range, or empty when
// there are fewer than `main` of them (a Powerball at the end is never taken).
Numbers extract_latest_main_numbers(std::string_view game_name, const Numbers& latest_numbers);

struct MergedHistory {
    Numbers history_numbers;
    Draws draws;
    bool merged = false;
};

// Appends the official draw to copies of the history unless a draw with the same
// numbers (in any order) is already there. The inputs are never changed.
MergedHistory merge_latest_result_into_history(std::string_view game_name, const Numbers& history_numbers,
                                               const Draws& draws, const Numbers& latest_numbers);

}  // namespace bv
