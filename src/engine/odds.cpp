#include "engine/odds.h"

#include <cmath>
#include <cstdio>

#include "common/errors.h"
#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "engine/system_divisions.h"

namespace bv {

namespace {

// One way the draw can fall on the entry, with the share of all draws that give it.
struct DrawSplit {
    int held_main = 0;
    int held_supp = 0;
    int held_other = 0;
    bool powerball_hit = false;
    long double share = 0;
};

// `powerballs`: how many of the Powerballs the entry plays.
std::vector<DrawSplit> draw_splits(const GameRules& rules, int size, int powerballs = 1) {
    std::vector<DrawSplit> splits;
    const int supp = rules.supp.value_or(0);
    const int neither = rules.range - rules.main - supp;
    const auto all = static_cast<long double>(binomial(rules.range, size));
    for (int held_main = 0; held_main <= std::min(rules.main, size); ++held_main) {
        for (int held_supp = 0; held_supp <= std::min(supp, size - held_main); ++held_supp) {
            const int held_other = size - held_main - held_supp;
            const auto ways = static_cast<long double>(binomial(rules.main, held_main)) *
                              static_cast<long double>(binomial(supp, held_supp)) *
                              static_cast<long double>(binomial(neither, held_other));
            if (ways == 0)
                continue;
            if (!rules.has_powerball()) {
                splits.push_back({held_main, held_supp, held_other, false, ways / all});
                continue;
            }
            const auto balls = static_cast<long double>(*rules.powerball_range);
            const auto played = static_cast<long double>(powerballs);
            splits.push_back({held_main, 0, held_other, true, ways / all * played / balls});
            if (played < balls)
                splits.push_back({held_main, 0, held_other, false, ways / all * (balls - played) / balls});
        }
    }
    return splits;
}

double one_in(long double probability) {
    return probability > 0 ? static_cast<double>(1.0L / probability) : 0.0;
}

std::string odds_or_never(double value) {
    return value > 0 ? format_odds(value) : std::string("not possible");
}

// "on average 1 winning line in 2,401 draws", or "on average 3.25 winning lines a draw".
std::string expected_lines_text(double expected) {
    if (expected >= 1)
        return "on average " + format_grouped(expected, 2) + " winning lines a draw";
    const double draws = 1 / expected;
    return "on average 1 winning line in " + format_grouped(draws, draws >= 99.5 ? 0 : 1) + " draws";
}

int entry_size(std::string_view game_name, const GameRules& rules, int system_size) {
    const int size = system_size == 0 ? rules.main : system_size;
    if (size < rules.main || size > rules.range) {
        throw ValueError("System size for " + std::string(game_name) + " must be from " +
                         std::to_string(rules.main) + " to " + std::to_string(rules.range) + ".");
    }
    return size;
}

}  // namespace

EntryLineChances entry_line_chances(std::string_view game_name, int system_size,
                                    std::optional<long long> draw_number) {
    const GameRules& rules = game_rules(game_name);
    const DivisionRuleSet& divisions = division_rules_for(game_name, draw_number);
    const int size = entry_size(game_name, rules, system_size);
    const auto count = static_cast<std::size_t>(divisions.division_count());
    EntryLineChances out;
    out.lines = binomial(size, rules.main);
    out.chances.assign(count + 1, {});
    for (const auto& split : draw_splits(rules, size)) {
        const auto lines = division_line_counts(rules, divisions, split.held_main, split.held_supp,
                                                split.held_other, split.powerball_hit);
        for (std::size_t division = 1; division <= count; ++division) {
            auto& chances = out.chances[division];
            const auto held = static_cast<std::size_t>(lines[division]);
            if (chances.size() <= held)
                chances.resize(held + 1, 0.0);
            chances[held] += static_cast<double>(split.share);
        }
    }
    return out;
}

GameOdds compute_odds(std::string_view game_name, int system_size, bool all_powerballs) {
    const GameRules& rules = game_rules(game_name);
    if (all_powerballs && !rules.has_powerball())
        throw ValueError(std::string(game_name) + " has no Powerball to play them all.");
    const int powerballs = all_powerballs ? *rules.powerball_range : 1;
    const DivisionRuleSet& divisions = division_rules_for(game_name, std::nullopt);
    const int size = entry_size(game_name, rules, system_size);
    const auto count = static_cast<std::size_t>(divisions.division_count());
    std::vector<long double> at_least_once(count + 1, 0);
    std::vector<long double> expected(count + 1, 0);
    long double any_prize = 0;
    for (const auto& split : draw_splits(rules, size, powerballs)) {
        const auto lines = division_line_counts(rules, divisions, split.held_main, split.held_supp,
                                                split.held_other, split.powerball_hit);
        bool won = false;
        for (std::size_t division = 1; division <= count; ++division) {
            if (lines[division] == 0)
                continue;
            won = true;
            at_least_once[division] += split.share;
            expected[division] += split.share * static_cast<long double>(lines[division]);
        }
        if (won)
            any_prize += split.share;
    }

    GameOdds odds;
    odds.game = std::string(game_name);
    odds.system_size = size;
    odds.all_powerballs = all_powerballs;
    odds.lines = binomial(size, rules.main) * static_cast<std::uint64_t>(powerballs);
    for (std::size_t division = 1; division <= count; ++division) {
        odds.divisions.push_back({static_cast<int>(division), divisions.descriptions[division - 1],
                                  static_cast<double>(at_least_once[division]),
                                  one_in(at_least_once[division]), static_cast<double>(expected[division])});
    }
    odds.any_prize_probability = static_cast<double>(any_prize);
    odds.any_prize_one_in = one_in(any_prize);
    return odds;
}

std::string format_grouped(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    const auto point = text.find('.');
    std::size_t end = point == std::string::npos ? text.size() : point;
    const std::size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    for (std::size_t at = end; at > start + 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

std::string format_odds(double value) {
    const int decimals = value >= 999.5 ? 0 : value >= 99.95 ? 1 : 2;
    return "1 in " + format_grouped(value, decimals);
}

std::string odds_text(const GameOdds& odds) {
    const bool single = odds.lines == 1;
    const std::string entry = odds.system_size == game_rules(odds.game).main
                                  ? std::string("one line")
                                  : "a System " + std::to_string(odds.system_size);
    std::string text = single ? "Odds of one line (" + odds.game + "):"
                              : "Odds of " + entry + (odds.all_powerballs ? " with all Powerballs" : "") +
                                    " (" + odds.game + ", " +
                                    format_grouped(static_cast<double>(odds.lines), 0) + " lines):";
    for (const auto& division : odds.divisions) {
        text += "\nDivision " + std::to_string(division.division) + " (" + division.description +
                "): " + odds_or_never(division.one_in);
        if (!single && division.expected_lines > 0)
            text += ", " + expected_lines_text(division.expected_lines);
    }
    text += "\nAny prize: " + odds_or_never(odds.any_prize_one_in);
    return text;
}

std::string line_odds_text(std::string_view game_name) {
    return odds_text(compute_odds(game_name));
}

std::string system_odds_line(std::string_view game_name, int system_size, bool all_powerballs) {
    const GameOdds odds = compute_odds(game_name, system_size, all_powerballs);
    return "Odds: any prize " + odds_or_never(odds.any_prize_one_in) +
           ", Division 1: " + odds_or_never(odds.divisions.front().one_in);
}

}  // namespace bv
