#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_document.h"

namespace bv {

using Numbers = std::vector<int>;
// A history as the engine works on it: the main numbers of each DrawRecord, oldest first.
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

// One draw: its main numbers and its supplementaries or Powerball, and its draw number
// and date where they are known (a workbook row, an imported row), not for a draw typed
// by the user or split from a number list.
struct DrawRecord {
    std::optional<std::int64_t> draw_number{};
    std::string date{};   // "yyyy-mm-dd"; empty when unknown
    Numbers main{};       // in the order given
    Numbers secondary{};  // the supplementaries, or the Powerball

    bool operator==(const DrawRecord&) const = default;
};

// One division of a draw's dividends, in the service's order.
struct Dividend {
    int division = 0;
    std::optional<long long> winners;
    std::optional<double> dividend;  // the prize per winning line

    bool operator==(const Dividend&) const = default;
};
using Dividends = std::vector<Dividend>;

// The latest official draw of a game. Empty (no numbers) when the service gave none.
struct LatestResult {
    DrawNumber draw_number;
    std::string draw_date;
    std::string draw_display_name;
    Numbers main_numbers;
    Numbers secondary_numbers;  // the supplementaries, or the Powerball
    Numbers all_numbers;        // main_numbers, then secondary_numbers
    // Known only when the draw's dividends name division 1.
    std::optional<long long> division_one_winners;
    std::optional<double> division_one_amount;
    std::optional<double> division_one_total;
    Dividends dividends;

    bool operator==(const LatestResult&) const = default;
};

// A stored draw as the latest result of its game, without dividends: what the workbook
// writer takes, and what a check against a stored draw judges by.
LatestResult as_latest_result(const DrawRecord& draw);

// The official record of one game. The error form stands for a fetch that failed as a
// whole and prints fewer keys; a reader takes what it lacks as empty.
struct OfficialGameData {
    bool error_form = false;
    std::string game;
    std::string headline;
    std::string play_title;
    std::string play_heading;
    std::string play_description;
    std::string results_title;
    std::string results_description;
    std::string number_rules;
    std::string draw_schedule;
    std::string winning_summary;
    std::string offer_label;
    std::string offer_name;
    std::string offer_price;
    std::string offer_currency;
    Numbers latest_numbers;
    std::string page_timestamp;
    std::string play_url;
    std::string how_to_play_url;
    std::string results_url;
    std::optional<LatestResult> latest_result;
    std::string status;
    std::string notes;
    std::optional<bool> workbook_synced;  // set once the workbook append was tried
    // Why the latest result did not reach the workbook (draws missing before it, a
    // conflict, a refusal); empty when it did or nothing was tried.
    std::string history_note;

    bool operator==(const OfficialGameData&) const = default;
};

// The printed forms. A latest result: its keys in the order of the struct, the
// division-one keys only when known and the dividends only when there are any. A record:
// the keys of its form in the order of the struct, latest_result, workbook_synced and
// history_note only when set.
Json to_json(const Dividends& dividends);
Json to_json(const LatestResult& result);
Json to_json(const OfficialGameData& data);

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
