#pragma once

#include <vector>

#include "common/random.h"
#include "common/records.h"
#include "engine/game_rules.h"
#include "engine/learning.h"

namespace bv {

struct Candidate {
    Numbers line;
    int score = 0;

    bool operator==(const Candidate&) const = default;
};

// An ascending line of `count` distinct numbers drawn with learning weights from the
// distinct values of pool and overdue within 1..max_range (all of 1..max_range when
// those are fewer than count).
Numbers generate_smart_line(const Numbers& pool, const Numbers& overdue, int count, int max_range,
                            const Learning& learning);
Numbers generate_smart_line(const Numbers& pool, const Numbers& overdue, int count, int max_range,
                            const Learning& learning, RandomEngine& engine);

// The numbers of a system game: `size` distinct numbers drawn uniformly from the same
// set as generate_smart_line, ascending. Learning weights play no part.
Numbers generate_system_numbers(const Numbers& pool, const Numbers& overdue, int size, int max_range);
Numbers generate_system_numbers(const Numbers& pool, const Numbers& overdue, int size, int max_range,
                                RandomEngine& engine);

// Draws max(100, 20 * num_lines) scored candidates and returns the best num_lines,
// highest score first, equal scores in the order they were made. Empty for num_lines <= 0.
// Without an engine, every draw comes from the process-wide generator.
std::vector<Candidate> optimize_predictions(const Numbers& pool, const Numbers& overdue,
                                            const GameRules& rules, const Numbers& hot, const Numbers& cold,
                                            int num_lines, const Learning& learning);
std::vector<Candidate> optimize_predictions(const Numbers& pool, const Numbers& overdue,
                                            const GameRules& rules, const Numbers& hot, const Numbers& cold,
                                            int num_lines, const Learning& learning, RandomEngine& engine);

// The number of candidates optimize_predictions makes for a line count.
int candidate_count(int num_lines);

}  // namespace bv
