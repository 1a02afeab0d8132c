#include "engine/system_divisions.h"

#include <algorithm>
#include <set>

namespace bv {

std::uint64_t binomial(int n, int k) {
    if (k < 0 || n < 0 || k > n)
        return 0;
    k = std::min(k, n - k);
    std::uint64_t result = 1;
    for (int i = 0; i < k; ++i)
        result = result * static_cast<std::uint64_t>(n - i) / static_cast<std::uint64_t>(i + 1);
    return result;
}

std::vector<std::uint64_t> division_line_counts(const GameRules& rules, const DivisionRuleSet& divisions,
                                                int held_main, int held_supp, int held_other,
                                                bool powerball_hit) {
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(divisions.division_count()) + 1, 0);
    for (int main_hits = 0; main_hits <= rules.main; ++main_hits) {
        for (int supp_hits = 0; main_hits + supp_hits <= rules.main; ++supp_hits) {
            auto division = division_in(divisions, {main_hits, supp_hits, powerball_hit});
            if (!division)
                continue;
            counts[static_cast<std::size_t>(*division)] +=
                binomial(held_main, main_hits) * binomial(held_supp, supp_hits) *
                binomial(held_other, rules.main - main_hits - supp_hits);
        }
    }
    return counts;
}

SystemDivisions count_system_divisions(std::string_view game_name, std::optional<long long> draw_number,
                                       const Numbers& system_numbers, const Numbers& system_powerball,
                                       const Numbers& draw_main, const Numbers& draw_bonus) {
    SystemDivisions out;
    const DivisionRuleSet& divisions = division_rules_for(game_name, draw_number);
    if (divisions.older_format) {
        out.older_format = true;
        return out;
    }
    const GameRules& rules = game_rules(game_name);
    const std::set<int> held(system_numbers.begin(), system_numbers.end());
    const std::set<int> drawn(draw_main.begin(), draw_main.end());
    const int held_main =
        static_cast<int>(std::count_if(held.begin(), held.end(), [&](int n) { return drawn.count(n) > 0; }));
    int held_supp = 0;
    bool powerball_hit = false;
    if (rules.has_powerball()) {
        // An entry may play several Powerballs (all 20, say): it holds the drawn one or not.
        powerball_hit = !draw_bonus.empty() && std::find(system_powerball.begin(), system_powerball.end(),
                                                         draw_bonus.front()) != system_powerball.end();
    } else {
        const std::set<int> supps(draw_bonus.begin(), draw_bonus.end());
        held_supp = static_cast<int>(std::count_if(
            held.begin(), held.end(), [&](int n) { return supps.count(n) > 0 && drawn.count(n) == 0; }));
    }
    const int held_other = static_cast<int>(held.size()) - held_main - held_supp;
    const auto counts =
        division_line_counts(rules, divisions, held_main, held_supp, held_other, powerball_hit);
    for (std::size_t division = 1; division < counts.size(); ++division) {
        if (counts[division] > 0)
            out.lines[static_cast<int>(division)] = counts[division];
    }
    return out;
}

}  // namespace bv
