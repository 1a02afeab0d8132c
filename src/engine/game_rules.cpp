#include "engine/game_rules.h"

#include <algorithm>
#include <random>
#include <unordered_map>

#include "common/errors.h"
#include "common/random.h"

namespace bv {

namespace {

struct GameEntry {
    std::string_view name;
    GameRules rules;
    std::string data_file;
};

const std::vector<GameEntry>& game_table() {
    static const std::vector<GameEntry> table = {
        {"Saturday Lotto", {6, 2, 45, std::nullopt}, "Saturday.xlsx"},
        {"Weekday Windfall", {6, 2, 45, std::nullopt}, "WeekdayWindfall.xlsx"},
        {"Oz Lotto", {7, 3, 47, std::nullopt}, "ozlotto.xlsx"},
        {"Powerball", {7, std::nullopt, 35, 20}, "Powerball.xlsx"},
        {"Set for Life", {7, 2, 44, std::nullopt}, "SetForLife.xlsx"},
    };
    return table;
}

const GameEntry& find_game(std::string_view game_name) {
    for (const auto& entry : game_table()) {
        if (entry.name == game_name)
            return entry;
    }
    throw ValueError("Unknown game: " + std::string(game_name));
}

std::vector<std::string> count_options() {
    std::vector<std::string> options{"0"};
    for (int value = 2; value <= 20; ++value)
        options.push_back(std::to_string(value));
    return options;
}

// Counts in order of first occurrence, which is the tie-break of hot and cold.
std::vector<std::pair<int, int>> counts_by_first_occurrence(const Numbers& numbers) {
    std::vector<std::pair<int, int>> counts;
    std::unordered_map<int, std::size_t> slot;
    for (int number : numbers) {
        auto [it, inserted] = slot.try_emplace(number, counts.size());
        if (inserted) {
            counts.emplace_back(number, 1);
        } else {
            ++counts[it->second].second;
        }
    }
    return counts;
}

Numbers first_numbers(const std::vector<std::pair<int, int>>& counts, std::size_t top_n) {
    Numbers out;
    for (std::size_t i = 0; i < counts.size() && i < top_n; ++i)
        out.push_back(counts[i].first);
    return out;
}

}  // namespace

bool is_known_game(std::string_view game_name) {
    return std::find(GAME_NAMES.begin(), GAME_NAMES.end(), game_name) != GAME_NAMES.end();
}

const GameRules& game_rules(std::string_view game_name) {
    return find_game(game_name).rules;
}

const std::string& game_data_file(std::string_view game_name) {
    return find_game(game_name).data_file;
}

const std::vector<std::string>& line_count_options() {
    static const std::vector<std::string> options = count_options();
    return options;
}

const std::vector<std::string>& system_count_options() {
    static const std::vector<std::string> options = count_options();
    return options;
}

std::vector<std::string> get_system_game_options(std::string_view game_name) {
    const int minimum = game_name == "Oz Lotto" ? 7 : 8;
    std::vector<std::string> options{"0"};
    for (int size = minimum; size <= 18; ++size)
        options.push_back(std::to_string(size));
    return options;
}

std::string format_numbers(const Numbers& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += ' ';
        std::string digits = std::to_string(numbers[i]);
        if (numbers[i] >= 0 && digits.size() < 2)
            text += '0';
        text += digits;
    }
    return text;
}

std::pair<Numbers, Numbers> get_hot_cold(const Numbers& history_numbers, int top_n) {
    if (history_numbers.empty() || top_n <= 0)
        return {};
    auto counts = counts_by_first_occurrence(history_numbers);
    const auto limit = static_cast<std::size_t>(top_n);
    auto hot_order = counts;
    std::stable_sort(hot_order.begin(), hot_order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    auto cold_order = counts;
    std::stable_sort(cold_order.begin(), cold_order.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return {first_numbers(hot_order, limit), first_numbers(cold_order, limit)};
}

Numbers get_overdue_numbers(const Draws& draws, int max_range, int lookback) {
    if (draws.empty() || max_range <= 0)
        return {};
    const std::size_t window = lookback <= 0 ? 0 : std::min(draws.size(), static_cast<std::size_t>(lookback));
    std::vector<bool> seen(static_cast<std::size_t>(max_range) + 1, false);
    for (auto draw = draws.end() - static_cast<std::ptrdiff_t>(window); draw != draws.end(); ++draw) {
        for (int number : *draw) {
            if (number >= 1 && number <= max_range)
                seen[static_cast<std::size_t>(number)] = true;
        }
    }
    Numbers overdue;
    for (int number = 1; number <= max_range; ++number) {
        if (!seen[static_cast<std::size_t>(number)])
            overdue.push_back(number);
    }
    return overdue;
}

std::pair<std::string, Numbers> generate_bonus_numbers(const Numbers& main_numbers, const GameRules& rules) {
    return generate_bonus_numbers(main_numbers, rules, random_engine());
}

std::pair<std::string, Numbers> generate_bonus_numbers(const Numbers& main_numbers, const GameRules& rules,
                                                       RandomEngine& engine) {
    if (rules.powerball_range)
        return {"Powerball", {std::uniform_int_distribution<int>(1, *rules.powerball_range)(engine)}};
    const int count = rules.supp.value_or(0);
    if (count <= 0)
        return {};
    Numbers candidates;
    for (int number = 1; number <= rules.range; ++number) {
        if (std::find(main_numbers.begin(), main_numbers.end(), number) == main_numbers.end()) {
            candidates.push_back(number);
        }
    }
    if (candidates.size() < static_cast<std::size_t>(count))
        return {};
    // Partial Fisher-Yates: the first `count` slots become a uniform sample without replacement.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, candidates.size() - 1);
        std::swap(candidates[i], candidates[pick(engine)]);
    }
    Numbers bonus(candidates.begin(), candidates.begin() + count);
    std::sort(bonus.begin(), bonus.end());
    return {"Supp", bonus};
}

long long estimate_system_line_count(int system_size, int main_count) {
    if (system_size <= 0)
        return 0;
    if (system_size < main_count)
        throw ValueError("System game size must be at least the main draw size.");
    const int k = std::min(main_count, system_size - main_count);
    long long result = 1;
    for (int i = 1; i <= k; ++i) {
        // Each prefix product is itself a binomial coefficient, so the division is exact.
        long long next = 0;
        if (__builtin_mul_overflow(result, static_cast<long long>(system_size - k + i), &next)) {
            throw ValueError("System game size is too large.");
        }
        result = next / i;
    }
    return result;
}

}  // namespace bv
