#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// The chances of one entry in one draw under the game's present divisions.
struct DivisionOdds {
    int division = 0;
    std::string description;
    double probability = 0;     // of winning the division at least once
    double one_in = 0;          // 1 / probability
    double expected_lines = 0;  // winning lines in the division, on average
};

struct GameOdds {
    std::string game;
    int system_size = 0;          // numbers in the entry; the game's `main` for one standard line
    bool all_powerballs = false;  // the entry plays every Powerball (Powerball only)
    std::uint64_t lines = 0;      // the standard lines the entry stands for, one per Powerball played
    std::vector<DivisionOdds> divisions;
    double any_prize_probability = 0;
    double any_prize_one_in = 0;
};

// Exact odds by counting draws: for every split of the entry into drawn winning numbers,
// drawn supplementaries and the rest (and the Powerball hit or missed), how many draws
// give it and how many lines of each division it then holds. A system size of 0 means
// one standard line; other sizes must lie from `main` to `range` (ValueError otherwise).
// With `all_powerballs` (Powerball only, ValueError otherwise) the entry is played with
// every Powerball, so it always holds the drawn one.
GameOdds compute_odds(std::string_view game_name, int system_size = 0, bool all_powerballs = false);

// What one entry wins in one draw, division by division: `chances[d][j]` is the chance
// that it holds exactly j winning lines of division d (index 0 unused), for the draw's
// rules (the newest when the draw number is unknown). A system size of 0 means one line.
struct EntryLineChances {
    std::uint64_t lines = 0;  // the standard lines the entry stands for
    std::vector<std::vector<double>> chances;
};
EntryLineChances entry_line_chances(std::string_view game_name, int system_size,
                                    std::optional<long long> draw_number);

// Digits in groups of three with commas, to `decimals` places: 8145060 -> "8,145,060".
std::string format_grouped(double value, int decimals);
// "1 in 8,145,060", "1 in 297.5", "1 in 41.96": whole numbers from 1,000 on, one place
// from 100, two below.
std::string format_odds(double one_in);

// Texts for the windows, one call each.
// "Odds of one line (Saturday Lotto):", one "Division N (what it needs): 1 in X" line per
// division, then "Any prize: 1 in X"; for a system "Odds of a System K (game, N lines):"
// and after each division's chance of at least one win its expected winning lines.
std::string odds_text(const GameOdds& odds);
std::string line_odds_text(std::string_view game_name);
// The "odds" line of a system game card: "Odds: any prize 1 in 4.65, Division 1: 1 in 290,895".
std::string system_odds_line(std::string_view game_name, int system_size, bool all_powerballs = false);

}  // namespace bv
