#include "engine/ai_engine.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "common/errors.h"
#include "common/random.h"
#include "engine/scoring.h"

namespace bv {

namespace {

// The distinct values of pool and overdue within 1..max_range, ascending; the whole
// range when they are fewer than `count`.
Numbers drawing_set(const Numbers& pool, const Numbers& overdue, int count, int max_range) {
    if (max_range <= 0)
        return {};
    std::vector<unsigned char> present(static_cast<std::size_t>(max_range) + 1, 0);
    int distinct = 0;
    // A long history holds every number early on: stop scanning once all are seen.
    for (const Numbers* source : {&pool, &overdue}) {
        for (auto it = source->begin(); it != source->end() && distinct < max_range; ++it) {
            if (*it < 1 || *it > max_range)
                continue;
            auto& seen = present[static_cast<std::size_t>(*it)];
            distinct += seen ? 0 : 1;
            seen = 1;
        }
    }
    Numbers set;
    const bool whole_range = distinct == max_range || distinct < std::max(count, 0);
    for (int number = 1; number <= max_range; ++number) {
        if (whole_range || present[static_cast<std::size_t>(number)])
            set.push_back(number);
    }
    return set;
}

void require_room(std::size_t available, int count, int max_range) {
    if (static_cast<std::size_t>(count) > available) {
        throw ValueError("A line of " + std::to_string(count) +
                         " distinct numbers cannot be drawn from 1 to " + std::to_string(max_range) + ".");
    }
}

// Weights are at least 1, so every entry of the active prefix can be drawn.
std::size_t weighted_index(const std::vector<double>& weights, std::size_t active, RandomEngine& engine) {
    double total = 0.0;
    for (std::size_t i = 0; i < active; ++i)
        total += weights[i];
    const double target = std::uniform_real_distribution<double>(0.0, total)(engine);
    double running = 0.0;
    for (std::size_t i = 0; i < active; ++i) {
        running += weights[i];
        if (target < running)
            return i;
    }
    return active - 1;
}

// Drawing from the whole set and ignoring repeats is the same distribution as drawing
// each next number from the numbers not yet drawn, weights unchanged; the latter ends
// in `count` draws even when one weight dwarfs the others. Drawn numbers move behind
// the active prefix; with equal weights (no learning document) a draw is one index.
Numbers weighted_line(const Numbers& set, const std::vector<double>& base_weights, int count,
                      RandomEngine& engine) {
    Numbers numbers = set;
    std::vector<double> weights = base_weights;
    const bool uniform =
        std::adjacent_find(weights.begin(), weights.end(), std::not_equal_to<>()) == weights.end();
    std::size_t active = numbers.size();
    Numbers line;
    line.reserve(static_cast<std::size_t>(count));
    for (int drawn = 0; drawn < count; ++drawn) {
        const std::size_t index = uniform ? std::uniform_int_distribution<std::size_t>(0, active - 1)(engine)
                                          : weighted_index(weights, active, engine);
        line.push_back(numbers[index]);
        --active;
        std::swap(numbers[index], numbers[active]);
        std::swap(weights[index], weights[active]);
    }
    std::sort(line.begin(), line.end());
    return line;
}

std::vector<double> weights_of(const Numbers& set, const Learning& learning) {
    std::vector<double> weights;
    weights.reserve(set.size());
    for (int number : set)
        weights.push_back(learning.effective_weight(number));
    return weights;
}

}  // namespace

Numbers generate_smart_line(const Numbers& pool, const Numbers& overdue, int count, int max_range,
                            const Learning& learning) {
    return generate_smart_line(pool, overdue, count, max_range, learning, random_engine());
}

Numbers generate_smart_line(const Numbers& pool, const Numbers& overdue, int count, int max_range,
                            const Learning& learning, RandomEngine& engine) {
    if (count <= 0)
        return {};
    const Numbers set = drawing_set(pool, overdue, count, max_range);
    require_room(set.size(), count, max_range);
    return weighted_line(set, weights_of(set, learning), count, engine);
}

Numbers generate_system_numbers(const Numbers& pool, const Numbers& overdue, int size, int max_range) {
    return generate_system_numbers(pool, overdue, size, max_range, random_engine());
}

Numbers generate_system_numbers(const Numbers& pool, const Numbers& overdue, int size, int max_range,
                                RandomEngine& engine) {
    if (size <= 0)
        return {};
    Numbers set = drawing_set(pool, overdue, size, max_range);
    require_room(set.size(), size, max_range);
    for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, set.size() - 1);
        std::swap(set[i], set[pick(engine)]);
    }
    Numbers line(set.begin(), set.begin() + size);
    std::sort(line.begin(), line.end());
    return line;
}

int candidate_count(int num_lines) {
    return num_lines <= 0 ? 0 : std::max(100, 20 * num_lines);
}

std::vector<Candidate> optimize_predictions(const Numbers& pool, const Numbers& overdue,
                                            const GameRules& rules, const Numbers& hot, const Numbers& cold,
                                            int num_lines, const Learning& learning) {
    return optimize_predictions(pool, overdue, rules, hot, cold, num_lines, learning, random_engine());
}

std::vector<Candidate> optimize_predictions(const Numbers& pool, const Numbers& overdue,
                                            const GameRules& rules, const Numbers& hot, const Numbers& cold,
                                            int num_lines, const Learning& learning, RandomEngine& engine) {
    if (num_lines <= 0)
        return {};
    const Numbers set = drawing_set(pool, overdue, rules.main, rules.range);
    require_room(set.size(), rules.main, rules.range);
    const auto weights = weights_of(set, learning);

    std::vector<Candidate> candidates;
    const int total = candidate_count(num_lines);
    candidates.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        Numbers line = weighted_line(set, weights, rules.main, engine);
        const int score = score_line(line, hot, cold, rules.range);
        candidates.push_back({std::move(line), score});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    candidates.resize(std::min(candidates.size(), static_cast<std::size_t>(num_lines)));
    return candidates;
}

}  // namespace bv
