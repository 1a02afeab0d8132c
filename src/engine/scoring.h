#pragma once

#include "common/records.h"

namespace bv {

// Whole-number score from 0 to 85 out of five balance rules (hot, cold, even/odd
// balance, spread over the three bands of 1..max_range, consecutive pairs). Lines of
// any length are accepted, so system games are scored the same way.
int score_line(const Numbers& line, const Numbers& hot, const Numbers& cold, int max_range);

// The band of a number in 1..max_range split in real-valued thirds: 0 low, 1 mid, 2 high.
int number_band(int number, int max_range);

}  // namespace bv
