#include "insights/number_checker.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/number_list.h"
#include "common/text.h"
#include "insights/number_sets.h"

namespace bv {
namespace {

using detail::contains;
using detail::hits_in;
using detail::list_or_none;

// A typed number as its digits, so that numbers of any length compare exactly.
using DigitRun = std::string;

// The numbers of an entry: every character that is not a digit separates them.
std::vector<DigitRun> entry_digit_runs(std::string_view text) {
    std::vector<DigitRun> runs;
    visit_number_list(text, ListSeparators::AnyNonDigit,
                      [&](const ListedNumber& number) { runs.emplace_back(number.digits); });
    return runs;
}

bool numerically_less(const DigitRun& a, const DigitRun& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The run's value when it lies in 1 to `limit`; nullopt for anything outside.
std::optional<int> value_within(const DigitRun& run, int limit) {
    auto value = list_number_value(run);
    if (!value || *value < 1 || *value > limit)
        return std::nullopt;
    return value;
}

Numbers check_main_numbers(const std::string& game_name, std::vector<DigitRun> runs, const GameRules& rules) {
    if (static_cast<int>(runs.size()) != rules.main) {
        throw ValueError("Enter exactly " + std::to_string(rules.main) + " main numbers between 1 and " +
                         std::to_string(rules.range) + " for " + game_name + ".");
    }
    std::sort(runs.begin(), runs.end(), numerically_less);
    if (std::adjacent_find(runs.begin(), runs.end()) != runs.end()) {
        throw ValueError("Use unique main numbers only.");
    }
    Numbers numbers;
    for (const auto& run : runs) {
        auto value = value_within(run, rules.range);
        if (!value)
            throw ValueError("Main numbers must stay between 1 and " + std::to_string(rules.range) + ".");
        numbers.push_back(*value);
    }
    return numbers;
}

Numbers check_powerball(std::string_view powerball_text, const GameRules& rules) {
    if (!rules.has_powerball())
        return {};
    std::vector<DigitRun> runs = entry_digit_runs(powerball_text);
    if (runs.size() > 1)
        throw ValueError("Enter only one Powerball number.");
    if (runs.empty())
        return {};
    auto value = value_within(runs.front(), *rules.powerball_range);
    if (!value)
        throw ValueError("Powerball must stay between 1 and " + std::to_string(*rules.powerball_range) + ".");
    return {*value};
}

int count_held(const Numbers& entry, const Numbers& draw) {
    int held = 0;
    for (int number : entry) {
        if (contains(draw, number))
            ++held;
    }
    return held;
}

}  // namespace

Numbers parse_number_tokens(std::string_view text) {
    constexpr int CAP = std::numeric_limits<int>::max();
    Numbers numbers;
    visit_number_list(text, ListSeparators::AnyNonDigit,
                      [&](const ListedNumber& number) { numbers.push_back(number.value.value_or(CAP)); });
    return numbers;
}

NumberEntry validate_number_entry(const std::string& game_name, std::string_view main_text,
                                  std::string_view powerball_text) {
    const GameRules& rules = game_rules(game_name);
    NumberEntry entry;
    entry.main_numbers = check_main_numbers(game_name, entry_digit_runs(main_text), rules);
    entry.powerball = check_powerball(powerball_text, rules);
    return entry;
}

NumberCheckAnalysis analyze_number_entry(const Numbers& entry, const Numbers& powerball, const Draws& draws,
                                         const Numbers& latest_numbers, const GameRules& rules,
                                         const Numbers& hot, const Numbers& cold) {
    NumberCheckAnalysis analysis;
    std::size_t main_count = static_cast<std::size_t>(std::max(rules.main, 0));
    for (std::size_t i = 0; i < std::min(main_count, latest_numbers.size()); ++i) {
        int number = latest_numbers[i];
        if (number >= 1 && number <= rules.range)
            analysis.latest_main_numbers.push_back(number);
    }
    std::sort(analysis.latest_main_numbers.begin(), analysis.latest_main_numbers.end());
    analysis.latest_main_hits = hits_in(entry, analysis.latest_main_numbers);
    analysis.latest_main_hit_count = static_cast<int>(analysis.latest_main_hits.size());
    if (rules.has_powerball() && latest_numbers.size() > main_count) {
        analysis.latest_bonus_number = latest_numbers[main_count];
        analysis.latest_bonus_hit = !powerball.empty() && powerball[0] == *analysis.latest_bonus_number;
    }

    analysis.close_match_threshold = std::max(3, rules.main - 2);
    Numbers sorted_entry = entry;
    std::sort(sorted_entry.begin(), sorted_entry.end());
    for (const auto& draw : draws) {
        int held = count_held(entry, draw);
        analysis.best_match_count = std::max(analysis.best_match_count, held);
        if (held >= analysis.close_match_threshold)
            ++analysis.close_match_count;
        Numbers sorted_draw = draw;
        std::sort(sorted_draw.begin(), sorted_draw.end());
        if (sorted_draw == sorted_entry)
            ++analysis.exact_match_count;
    }
    analysis.hot_hit_numbers = hits_in(entry, hot);
    analysis.cold_hit_numbers = hits_in(entry, cold);
    return analysis;
}

std::string build_number_check_summary(const Numbers& entry, const Numbers& powerball,
                                       const NumberCheckAnalysis& analysis, const GameRules& rules) {
    const std::string main = std::to_string(rules.main);
    std::vector<std::string> lines = {"Your main numbers: " + format_numbers(entry)};
    if (!analysis.latest_main_numbers.empty()) {
        lines.push_back("Latest official draw: " + format_numbers(analysis.latest_main_numbers));
        std::string hits =
            "Latest official main hits: " + std::to_string(analysis.latest_main_hit_count) + "/" + main;
        if (!analysis.latest_main_hits.empty())
            hits += " (" + format_numbers(analysis.latest_main_hits) + ")";
        lines.push_back(hits);
    } else {
        lines.push_back("Latest official main hits: latest result not available yet.");
    }
    if (rules.has_powerball()) {
        lines.push_back("Your Powerball: " +
                        (powerball.empty() ? std::string("not entered") : format_numbers({powerball[0]})));
        if (analysis.latest_bonus_number) {
            lines.push_back("Latest Powerball: " + format_numbers({*analysis.latest_bonus_number}) + " (" +
                            (analysis.latest_bonus_hit ? "matched" : "did not match") + ")");
        }
    }
    lines.push_back("Best historical main-number match: " + std::to_string(analysis.best_match_count) + "/" +
                    main);
    lines.push_back("Exact line repeats in loaded history: " + std::to_string(analysis.exact_match_count));
    lines.push_back("Historical draws with " + std::to_string(analysis.close_match_threshold) +
                    "+ same main numbers: " + std::to_string(analysis.close_match_count));
    lines.push_back("Hot numbers in your line: " + list_or_none(analysis.hot_hit_numbers));
    lines.push_back("Cold numbers in your line: " + list_or_none(analysis.cold_hit_numbers));
    return join(lines, "\n");
}

}  // namespace bv
