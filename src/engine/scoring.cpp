#include "engine/scoring.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bv {

namespace {

bool contains(const Numbers& list, int number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

int balance_points(const Numbers& line) {
    const auto even = std::count_if(line.begin(), line.end(), [](int n) { return n % 2 == 0; });
    const auto odd = static_cast<long>(line.size()) - even;
    const auto gap = std::labs(even - odd);
    if (gap <= 1)
        return 20;
    return gap == 2 ? 10 : 0;
}

int spread_points(const Numbers& line, int max_range) {
    std::array<bool, 3> filled{};
    for (int number : line)
        filled[static_cast<std::size_t>(number_band(number, max_range))] = true;
    const auto bands = std::count(filled.begin(), filled.end(), true);
    return std::min(20, static_cast<int>(bands) * 7);
}

int spacing_points(const Numbers& line) {
    Numbers sorted = line;
    std::sort(sorted.begin(), sorted.end());
    int pairs = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] - sorted[i - 1] == 1)
            ++pairs;
    }
    if (pairs == 0)
        return 15;
    return pairs == 1 ? 8 : 0;
}

}  // namespace

int number_band(int number, int max_range) {
    // Whole-number form of n <= R/3 and n <= 2R/3, so no rounding enters.
    const long long thrice = 3LL * number;
    if (thrice <= max_range)
        return 0;
    if (thrice <= 2LL * max_range)
        return 1;
    return 2;
}

int score_line(const Numbers& line, const Numbers& hot, const Numbers& cold, int max_range) {
    const auto hot_hits = std::count_if(line.begin(), line.end(), [&](int n) { return contains(hot, n); });
    const auto cold_hits = std::count_if(line.begin(), line.end(), [&](int n) { return contains(cold, n); });
    const int hot_points = std::min(20, static_cast<int>(hot_hits) * 4);
    const int cold_points = std::min(10, static_cast<int>(cold_hits) * 2);
    return hot_points + cold_points + balance_points(line) + spread_points(line, max_range) +
           spacing_points(line);
}

}  // namespace bv
