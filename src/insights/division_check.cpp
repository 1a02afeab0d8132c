#include "insights/division_check.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "engine/odds.h"
#include "engine/prizes.h"

namespace bv {

namespace {

int smallest_system_size(const std::string& game_name) {
    return std::stoi(get_system_game_options(game_name).at(1));
}

bool all_in_range(const Numbers& numbers, int range) {
    return std::all_of(numbers.begin(), numbers.end(), [&](int n) { return n >= 1 && n <= range; });
}

bool has_repeats(Numbers numbers) {
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
}

Numbers entry_powerball(std::string_view powerball_text, const GameRules& rules) {
    if (!rules.has_powerball())
        return {};
    Numbers powerball = parse_number_tokens(powerball_text);
    if (powerball.size() > 1)
        throw ValueError("Enter only one Powerball number.");
    if (!all_in_range(powerball, *rules.powerball_range))
        throw ValueError("Powerball must stay between 1 and " + std::to_string(*rules.powerball_range) + ".");
    return powerball;
}

Numbers drawn_bonus(std::string_view bonus_text, const Numbers& main_numbers, const GameRules& rules) {
    Numbers bonus = parse_number_tokens(bonus_text);
    if (bonus.empty())
        return bonus;
    if (rules.has_powerball()) {
        if (bonus.size() != 1 || !all_in_range(bonus, *rules.powerball_range))
            throw ValueError("Enter one drawn Powerball between 1 and " +
                             std::to_string(*rules.powerball_range) + ".");
        return bonus;
    }
    const int supp = rules.supp.value_or(0);
    const bool overlaps = std::any_of(bonus.begin(), bonus.end(), [&](int n) {
        return std::find(main_numbers.begin(), main_numbers.end(), n) != main_numbers.end();
    });
    if (static_cast<int>(bonus.size()) != supp || has_repeats(bonus) || !all_in_range(bonus, rules.range) ||
        overlaps) {
        throw ValueError("Enter " + std::to_string(supp) + " drawn supplementary numbers between 1 and " +
                         std::to_string(rules.range) + ", none of them a main number.");
    }
    return bonus;
}

std::string lines_text(std::uint64_t lines) {
    return std::to_string(lines) + (lines == 1 ? " winning line" : " winning lines");
}

std::string draw_text(const DrawRecord& draw, const GameRules& rules) {
    std::string text = format_numbers(draw.main);
    if (!draw.secondary.empty())
        text += (rules.has_powerball() ? " + Powerball " : " + Supp ") + format_numbers(draw.secondary);
    return text;
}

Json optional_json(const std::optional<int>& value) {
    return value ? Json(*value) : Json();
}

}  // namespace

NumberEntry validate_system_entry(const std::string& game_name, std::string_view numbers_text,
                                  std::string_view powerball_text) {
    const GameRules& rules = game_rules(game_name);
    NumberEntry entry;
    entry.main_numbers = parse_number_tokens(numbers_text);
    std::sort(entry.main_numbers.begin(), entry.main_numbers.end());
    const int count = static_cast<int>(entry.main_numbers.size());
    const int smallest = smallest_system_size(game_name);
    if (count < smallest || count > SYSTEM_SIZE_LIMIT) {
        throw ValueError("Enter from " + std::to_string(smallest) + " to " +
                         std::to_string(SYSTEM_SIZE_LIMIT) + " numbers between 1 and " +
                         std::to_string(rules.range) + " for a " + game_name + " system entry.");
    }
    if (has_repeats(entry.main_numbers))
        throw ValueError("Use unique main numbers only.");
    if (!all_in_range(entry.main_numbers, rules.range))
        throw ValueError("Main numbers must stay between 1 and " + std::to_string(rules.range) + ".");
    if (rules.has_powerball() && to_lower_ascii(trim(powerball_text)) == "all") {
        // Every Powerball played: each line holds the drawn one.
        for (int ball = 1; ball <= *rules.powerball_range; ++ball)
            entry.powerball.push_back(ball);
        return entry;
    }
    entry.powerball = entry_powerball(powerball_text, rules);
    return entry;
}

DrawRecord validate_draw_entry(const std::string& game_name, std::string_view main_text,
                               std::string_view bonus_text) {
    const GameRules& rules = game_rules(game_name);
    DrawRecord draw;
    draw.main = parse_number_tokens(main_text);
    std::sort(draw.main.begin(), draw.main.end());
    if (static_cast<int>(draw.main.size()) != rules.main) {
        throw ValueError("Enter exactly " + std::to_string(rules.main) + " drawn numbers between 1 and " +
                         std::to_string(rules.range) + " for " + game_name + ".");
    }
    if (has_repeats(draw.main))
        throw ValueError("Use unique drawn numbers only.");
    if (!all_in_range(draw.main, rules.range))
        throw ValueError("Drawn numbers must stay between 1 and " + std::to_string(rules.range) + ".");
    draw.secondary = drawn_bonus(bonus_text, draw.main, rules);
    return draw;
}

DrawRecord split_latest_numbers(const GameRules& rules, const Numbers& latest_numbers) {
    DrawRecord draw;
    const auto main = static_cast<std::size_t>(rules.main);
    for (std::size_t i = 0; i < std::min(main, latest_numbers.size()); ++i) {
        if (latest_numbers[i] >= 1 && latest_numbers[i] <= rules.range)
            draw.main.push_back(latest_numbers[i]);
    }
    std::sort(draw.main.begin(), draw.main.end());
    const std::size_t bonus = rules.has_powerball() ? 1 : static_cast<std::size_t>(rules.supp.value_or(0));
    for (std::size_t i = main; i < std::min(main + bonus, latest_numbers.size()); ++i)
        draw.secondary.push_back(latest_numbers[i]);
    return draw;
}

LineDivision judge_line(std::string_view game_name, const Numbers& line, const Numbers& powerball,
                        const DrawRecord& draw, const LatestResult& record, std::string_view unknown_prize) {
    const LineHits hits = line_hits(game_rules(game_name), line, powerball, draw.main, draw.secondary);
    LineDivision judged;
    judged.outcome = division_for(game_name, record.draw_number.value(), hits.main_hits, hits.supp_hits,
                                  hits.powerball_hit);
    const Dividends& dividends = record.dividends;
    if (judged.outcome.division)
        judged.prize = dividend_for(dividends, *judged.outcome.division);
    judged.prize_text = prize_text(judged.outcome, dividends, unknown_prize);
    return judged;
}

std::string division_summary_line(const LineDivision& judged) {
    if (!judged.outcome.division)
        return division_text(judged.outcome);
    std::string line = "Division: " + std::to_string(*judged.outcome.division);
    if (judged.prize) {
        line += " - " + format_money(*judged.prize);
    } else if (auto dash = judged.prize_text.find(" - "); dash != std::string::npos) {
        line += judged.prize_text.substr(dash);
    }
    return line;
}

SystemCheck check_system_entry(const std::string& game_name, const NumberEntry& entry,
                               const std::optional<DrawRecord>& draw, const LatestResult& record,
                               std::string_view unknown_prize) {
    SystemCheck check;
    check.game = game_name;
    check.entry = entry;
    const int size = static_cast<int>(entry.main_numbers.size());
    const GameRules& rules = game_rules(game_name);
    const bool all_powerballs = rules.has_powerball() && entry.powerball.size() > 1;
    check.lines = binomial(size, rules.main) * (all_powerballs ? entry.powerball.size() : 1);
    check.draw = draw;
    check.odds_line = system_odds_line(game_name, size, all_powerballs);
    if (!draw)
        return check;
    check.won = count_system_divisions(game_name, record.draw_number.value(), entry.main_numbers,
                                       entry.powerball, draw->main, draw->secondary);
    const Dividends& dividends = record.dividends;
    check.best_division = best_system_division(check.won);
    check.prize_total = system_prize_total(check.won, dividends);
    check.prize_text = system_prize_text(check.won, dividends, unknown_prize);
    return check;
}

std::string system_check_text(const SystemCheck& check) {
    const GameRules& rules = game_rules(check.game);
    std::vector<std::string> lines = {"System " + std::to_string(check.entry.main_numbers.size()) + " (" +
                                          check.game + "): " + std::to_string(check.lines) +
                                          (check.lines == 1 ? " line" : " lines"),
                                      "Your numbers: " + format_numbers(check.entry.main_numbers)};
    if (rules.has_powerball()) {
        const auto& powerball = check.entry.powerball;
        lines.push_back("Your Powerball: " + (powerball.empty() ? std::string("not entered")
                                              : powerball.size() > 1
                                                  ? "all " + std::to_string(powerball.size())
                                                  : format_numbers(powerball)));
    }
    if (!check.draw) {
        lines.push_back("Latest official main hits: latest result not available yet.");
    } else {
        lines.push_back("Draw checked: " + draw_text(*check.draw, rules));
        for (const auto& [division, count] : check.won.lines)
            lines.push_back("Division " + std::to_string(division) + ": " + lines_text(count));
        lines.push_back("Prize: " + check.prize_text);
    }
    lines.push_back(check.odds_line);
    return join(lines, "\n");
}

Json system_check_json(const SystemCheck& check) {
    Json document = Json::object();
    document["game"] = check.game;
    document["system_size"] = check.entry.main_numbers.size();
    document["lines"] = check.lines;
    document["numbers"] = check.entry.main_numbers;
    document["powerball"] = check.entry.powerball;
    document["draw_main_numbers"] = check.draw ? Json(check.draw->main) : Json();
    document["draw_bonus_numbers"] = check.draw ? Json(check.draw->secondary) : Json();
    document["division"] = optional_json(check.best_division);
    document["prize"] = check.prize_total ? Json(*check.prize_total) : Json();
    document["prize_text"] = check.draw ? Json(check.prize_text) : Json();
    Json lines = Json::object();
    for (const auto& [division, count] : check.won.lines)
        lines[std::to_string(division)] = count;
    document["system_divisions"] = std::move(lines);
    document["odds"] = check.odds_line;
    return document;
}

}  // namespace bv
