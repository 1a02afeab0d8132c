/*
 * Turns rates of chance events into a 95% range of counts and places an observed count against it.
 * The probabilities are built up from zero, one count at a time, and their running sum fixes both
 * bounds. The verdict functions then need just those bounds and the observed count.
 */
#include "insights/chance_interval.h"

#include <cmath>

namespace bv {

namespace {

constexpr double TAIL = 0.025;
// The recursion's terms grow by e^lambda from the first: they are kept scaled down.
constexpr double RESCALE_ABOVE = 1e200;

}  // namespace

ChanceInterval compound_poisson_interval(const std::vector<double>& rates) {
    ChanceInterval interval;
    double lambda = 0;
    for (std::size_t j = 1; j < rates.size(); ++j) {
        lambda += rates[j];
        interval.expected += static_cast<double>(j) * rates[j];
    }
    // With no events expected the range stays 0 to 0, so one observed event is already above
    // chance.
    if (lambda <= 0)
        return interval;

    // Panjer's recursion for a compound Poisson count: f(k) = sum_j j * rate_j * f(k - j) / k,
    // from f(0) = e^-lambda. `terms` holds f scaled by e^-log_scale.
    std::vector<double> terms{1.0};
    double log_scale = -lambda;
    double cumulative = 1.0;
    bool low_found = false;
    for (std::int64_t k = 0;; ++k) {
        if (k > 0) {
            double sum = 0;
            // The bound j <= k keeps the unsigned index k - j from wrapping. For k = 2 the sum is
            // rates[1] * terms[1] + 2 * rates[2] * terms[0].
            for (std::size_t j = 1; j < rates.size() && j <= static_cast<std::size_t>(k); ++j)
                sum += static_cast<double>(j) * rates[j] * terms[static_cast<std::size_t>(k) - j];
            terms.push_back(sum / static_cast<double>(k));
            cumulative += terms.back();
            if (terms.back() > RESCALE_ABOVE) {
                // Later terms are built from earlier ones, so all must shrink together, along with
                // the sum; log_scale takes up the factor.
                for (double& term : terms)
                    term /= RESCALE_ABOVE;
                cumulative /= RESCALE_ABOVE;
                log_scale += std::log(RESCALE_ABOVE);
            }
        }
        // Adding logs avoids computing e^-lambda alone, which underflows to zero for a large
        // lambda.
        const double at_or_below = cumulative > 0 ? std::exp(std::log(cumulative) + log_scale) : 0.0;
        // Both bounds can fall on the same k, so low is tested before the return below. A single
        // rate of 3 for j = 1 gives 0.0498 at k = 0 and 0.988 at k = 7: low 0, high 7.
        if (!low_found && at_or_below >= TAIL) {
            interval.low = k;
            low_found = true;
        }
        if (at_or_below >= 1.0 - TAIL) {
            interval.high = k;
            return interval;
        }
    }
}

ChanceVerdict verdict_of(const ChanceInterval& interval, std::int64_t observed) {
    // Both bounds count as within: for 0 to 7, 7 is within and 8 above.
    if (observed > interval.high)
        return ChanceVerdict::Above;
    if (observed < interval.low)
        return ChanceVerdict::Below;
    return ChanceVerdict::Within;
}

const char* verdict_text(ChanceVerdict verdict) {
    switch (verdict) {
        case ChanceVerdict::Above:
            return "above chance";
        case ChanceVerdict::Below:
            return "below chance";
        case ChanceVerdict::Within:
            break;
    }
    return "within chance";
}

}  // namespace bv
