#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "engine/game_rules.h"
#include "engine/prize_divisions.h"

namespace bv {

// C(n, k) exactly; 0 outside 0 <= k <= n. Exact for every lottery size (n up to 60).
std::uint64_t binomial(int n, int k);

// Winning lines per division (index = division, index 0 unused) of an entry of
// held_main + held_supp + held_other numbers, holding that many of the draw's winning
// numbers, of its supplementaries and of neither; every line shares one Powerball state.
// Counted cell by cell over (main hits, supp hits), never by listing the lines.
std::vector<std::uint64_t> division_line_counts(const GameRules& rules, const DivisionRuleSet& divisions,
                                                int held_main, int held_supp, int held_other,
                                                bool powerball_hit);

// What a system entry won against one draw.
struct SystemDivisions {
    bool older_format = false;
    // Division to its number of winning lines; only divisions with at least one.
    std::map<int, std::uint64_t> lines;
};

// The system entry (any number of distinct numbers from the game's `main` up, with its
// Powerballs for Powerball: one, or all 20) as the C(k, main) standard lines it stands for, against the
// draw's main numbers and its supplementaries or Powerball.
SystemDivisions count_system_divisions(std::string_view game_name, std::optional<long long> draw_number,
                                       const Numbers& system_numbers, const Numbers& system_powerball,
                                       const Numbers& draw_main, const Numbers& draw_bonus);

}  // namespace bv
