#include "insights/number_sets.h"

#include <algorithm>

#include "engine/game_rules.h"

namespace bv::detail {

bool contains(const Numbers& list, int number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

Numbers hits_in(const Numbers& line, const Numbers& pool) {
    Numbers hits;
    for (int number : line) {
        if (contains(pool, number))
            hits.push_back(number);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::string list_or_none(const Numbers& numbers) {
    return numbers.empty() ? std::string("none") : format_numbers(numbers);
}

}  // namespace bv::detail
