#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json_document.h"

namespace bv {

using Numbers = std::vector<int>;
using Draws = std::vector<Numbers>;

// A draw number as a record holds it: the service sends a whole number; a hand edit or
// another program may have left it as text.
struct DrawNumber {
    std::optional<long long> number;  // a whole number as stored
    std::string text;                 // otherwise the stored value as text; "" when absent

    bool empty() const { return !number && text.empty(); }
    // The number, or a text of 1 to 18 digits read as one; none otherwise.
    std::optional<long long> value() const;

    bool operator==(const DrawNumber&) const = default;
};

// Absent for null; a whole number (json_whole_number) as the number; a text as it is;
// any other value by its shortest written form as the text.
DrawNumber draw_number_from_json(const Json& value);
// The number as a JSON number, a text as a JSON string, null when absent.
Json to_json(const DrawNumber& draw_number);
// A draw number as text: the number in decimal, a text as it is, "" when absent. Two draw
// numbers are the same draw when these texts are equal.
std::string draw_number_text(const DrawNumber& draw_number);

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
