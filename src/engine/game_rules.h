#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/random.h"
#include "common/records.h"

namespace bv {

struct GameRules {
    int main = 0;
    std::optional<int> supp;
    int range = 0;
    std::optional<int> powerball_range;

    // The one test, everywhere, for a game that draws a Powerball.
    bool has_powerball() const { return powerball_range.has_value(); }
};

// The five game names in game order (menu order, prefetch order); the first is the default.
inline constexpr std::array<std::string_view, 5> GAME_NAMES = {"Saturday Lotto", "Weekday Windfall",
                                                               "Oz Lotto", "Powerball", "Set for Life"};
inline constexpr std::string_view DEFAULT_GAME = GAME_NAMES[0];

inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

bool is_known_game(std::string_view game_name);
// GAME_RULES lookup; throws ValueError "Unknown game: {game_name}" for other names.
const GameRules& game_rules(std::string_view game_name);
// GAME_DATA_FILES lookup ("Saturday.xlsx", ...); throws like game_rules.
const std::string& game_data_file(std::string_view game_name);

// Every standard line of every game is priced the same, in dollars: an estimate for
// orientation, not the operator's price list.
inline constexpr double LINE_PRICE = 1.2;

// Run options: "0", then "2" to "20".
const std::vector<std::string>& line_count_options();
const std::vector<std::string>& system_count_options();
// "0", then the game's minimum system size (7 for Oz Lotto, else 8) to "18".
std::vector<std::string> get_system_game_options(std::string_view game_name);

// Two-digit zero-padded numbers joined by single blanks.
std::string format_numbers(const Numbers& numbers);

// (hot, cold): most and least frequent numbers, ties by first occurrence.
std::pair<Numbers, Numbers> get_hot_cold(const Numbers& history_numbers, int top_n = 5);
// Numbers 1..max_range absent from the newest `lookback` draws, ascending; empty without draws.
Numbers get_overdue_numbers(const Draws& draws, int max_range, int lookback = 12);
// (bonus label, bonus numbers) for a generated line.
std::pair<std::string, Numbers> generate_bonus_numbers(const Numbers& main_numbers, const GameRules& rules);
std::pair<std::string, Numbers> generate_bonus_numbers(const Numbers& main_numbers, const GameRules& rules,
                                                       RandomEngine& engine);
// C(size, main); 0 for size <= 0; ValueError below main.
long long estimate_system_line_count(int system_size, int main_count);

}  // namespace bv
