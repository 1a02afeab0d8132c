#include "insights/number_checker.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "insights/number_sets.h"

namespace bv {
namespace {

using detail::contains;
using detail::hits_in;
using detail::list_or_none;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

void check_main_numbers(const std::string& game_name, const Numbers& numbers, const GameRules& rules) {
    if (static_cast<int>(numbers.size()) != rules.main) {
        throw ValueError("Enter exactly " + std::to_string(rules.main) + " main numbers between 1 and " +
                         std::to_string(rules.range) + " for " + game_name + ".");
    }
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
        throw ValueError("Use unique main numbers only.");
    }
    for (int number : numbers) {
        if (number < 1 || number > rules.range) {
            throw ValueError("Main numbers must stay between 1 and " + std::to_string(rules.range) + ".");
        }
    }
}

Numbers check_powerball(std::string_view powerball_text, const GameRules& rules) {
    if (!rules.has_powerball())
        return {};
    Numbers powerball = parse_number_tokens(powerball_text);
    if (powerball.size() > 1)
        throw ValueError("Enter only one Powerball number.");
    if (!powerball.empty() && (powerball[0] < 1 || powerball[0] > *rules.powerball_range)) {
        throw ValueError("Powerball must stay between 1 and " + std::to_string(*rules.powerball_range) + ".");
    }
    return powerball;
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
    constexpr long long CAP = std::numeric_limits<int>::max();
    Numbers numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        long long value = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            value = std::min(value * 10 + (text[i] - '0'), CAP);
        }
        numbers.push_back(static_cast<int>(value));
    }
    return numbers;
}

NumberEntry validate_number_entry(const std::string& game_name, std::string_view main_text,
                                  std::string_view powerball_text) {
    const GameRules& rules = game_rules(game_name);
    NumberEntry entry;
    entry.main_numbers = parse_number_tokens(main_text);
    std::sort(entry.main_numbers.begin(), entry.main_numbers.end());
    check_main_numbers(game_name, entry.main_numbers, rules);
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
