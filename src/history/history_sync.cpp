#include "history/history_sync.h"

#include <algorithm>

#include "engine/game_rules.h"

namespace bv {

Numbers extract_latest_main_numbers(std::string_view game_name, const Numbers& latest_numbers) {
    const GameRules& rules = game_rules(game_name);
    Numbers kept;
    for (int number : latest_numbers) {
        if (static_cast<int>(kept.size()) == rules.main)
            break;
        if (number >= 1 && number <= rules.range)
            kept.push_back(number);
    }
    if (static_cast<int>(kept.size()) != rules.main)
        return {};
    return kept;
}

MergedHistory merge_latest_result_into_history(std::string_view game_name, const Numbers& history_numbers,
                                               const Draws& draws, const Numbers& latest_numbers) {
    MergedHistory out{history_numbers, draws, false};
    Numbers latest_main = extract_latest_main_numbers(game_name, latest_numbers);
    if (latest_main.empty())
        return out;
    const auto main = static_cast<std::size_t>(game_rules(game_name).main);
    Numbers wanted = latest_main;
    std::sort(wanted.begin(), wanted.end());
    Numbers sorted;
    for (const auto& draw : draws) {
        if (draw.size() != main)
            continue;
        sorted = draw;
        std::sort(sorted.begin(), sorted.end());
        if (sorted == wanted)
            return out;
    }
    out.history_numbers.insert(out.history_numbers.end(), latest_main.begin(), latest_main.end());
    out.draws.push_back(latest_main);
    out.merged = true;
    return out;
}

}  // namespace bv
