#include "insights/chance_interval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

struct IntervalCase {
    const char* name;
    std::vector<double> rates;
    double expected;
    std::int64_t low;
    std::int64_t high;
};

void PrintTo(const IntervalCase& row, std::ostream* out) {
    *out << row.name;
}

class ChanceIntervalTable : public testing::TestWithParam<IntervalCase> {};

// Quantiles worked out from the Poisson distribution by hand (and checked by summing the Poisson terms).
TEST_P(ChanceIntervalTable, HoldsTheMiddleNinetyFivePercent) {
    const auto& row = GetParam();
    const auto interval = compound_poisson_interval(row.rates);
    EXPECT_NEAR(interval.expected, row.expected, 1e-9);
    EXPECT_EQ(interval.low, row.low);
    EXPECT_EQ(interval.high, row.high);
}

INSTANTIATE_TEST_SUITE_P(
    Insights, ChanceIntervalTable,
    testing::Values(
        // Nothing can be won: nothing is expected and only 0 is within chance.
        IntervalCase{"NothingToWin", {0, 0}, 0, 0, 0},
        // Poisson(0.07): P(0) = 0.932, so a single win is still within chance.
        IntervalCase{"RareDivision", {0, 0.07}, 0.07, 0, 1},
        // Poisson(0.02): P(X > 0) = 0.0198, so even one win is above chance.
        IntervalCase{"RarerDivision", {0, 0.02}, 0.02, 0, 0},
        // Poisson(10): P(X <= 3) = 0.0103, P(X <= 4) = 0.0293; P(X <= 16) = 0.973, P(X <= 17) = 0.986.
        IntervalCase{"PoissonTen", {0, 10}, 10, 4, 17},
        // Five systems each winning two lines at once: twice a Poisson(5), 2 to 20, not 5 to 16.
        IntervalCase{"LinesWonInPairs", {0, 0, 5}, 10, 2, 20},
        // Beyond e^-lambda's reach in doubles: 20000 +- 1.96 * sqrt(20000).
        IntervalCase{"TwentyThousandExpected", {0, 20000}, 20000, 19723, 20278}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChanceVerdict, IsAboveOrBelowOnlyOutsideTheInterval) {
    const ChanceInterval interval{10, 4, 17};
    EXPECT_STREQ(verdict_text(verdict_of(interval, 3)), "below chance");
    EXPECT_STREQ(verdict_text(verdict_of(interval, 4)), "within chance");
    EXPECT_STREQ(verdict_text(verdict_of(interval, 17)), "within chance");
    EXPECT_STREQ(verdict_text(verdict_of(interval, 18)), "above chance");
}

}  // namespace
}  // namespace bv
