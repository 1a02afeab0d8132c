#pragma once

#include <cstdint>
#include <vector>

namespace bv {

// The count a sum of many independent chance events lands in 95 times out of 100.
struct ChanceInterval {
    double expected = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
};

// A count made of many independent entries, each adding j with a small chance: `rates[j]`
// is the expected number of entries that add exactly j (index 0 unused). One line adds at
// most 1, so lines alone give a Poisson count; a system's lines win together, and the
// count of winning systems is Poisson with each adding its own lines. `low` is the
// smallest count with at least 2.5% at or below it, `high` the smallest with at most
// 2.5% above it.
ChanceInterval compound_poisson_interval(const std::vector<double>& rates);

enum class ChanceVerdict { Within, Above, Below };

ChanceVerdict verdict_of(const ChanceInterval& interval, std::int64_t observed);
// "within chance", "above chance", "below chance".
const char* verdict_text(ChanceVerdict verdict);

}  // namespace bv
