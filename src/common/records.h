#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json_document.h"

namespace bv {

using Numbers = std::vector<int>;
using Draws = std::vector<Numbers>;

// The official record of one game and its latest draw. They stay JSON objects:
// the record's key order is part of its printed form, the error form lacks
// several keys, and a missing key reads as empty.
using OfficialGameData = Json;
using LatestResult = Json;

// One line of the current run or number check, in card order.
struct RunResult {
    std::string title;
    std::string type;
    Numbers numbers;
    std::string bonus_label;
    Numbers bonus_numbers;
    std::optional<int> score;

    bool operator==(const RunResult&) const = default;
};

Json to_json(const RunResult& result);

}  // namespace bv
