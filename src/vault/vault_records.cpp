/*
 * Turns saved lines and tracked checks from stored JSON into structs and back, and writes
 * summaries and snapshots as JSON. Each reader takes the known keys one by one, falling back to a
 * default or to none, and gathers the other keys in extras. The writers set the known keys first
 * and append extras last, so a read followed by a write keeps unknown keys. The two key tables tie
 * both directions together: they decide what counts as extra and must agree with the readers and
 * writers.
 */
#include "vault/vault_records.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

namespace bv {

namespace {

// Must name the keys that saved_line_from_json reads and to_json writes. A key left out here would
// also land in extras, and append_extras would then write the old stored value over the struct's
// field. A key listed but not read would be lost on a rewrite.
constexpr std::array<std::string_view, 11> SAVED_LINE_KEYS = {
    "id",          "game",  "name",       "numbers",       "bonus_label", "bonus_numbers",
    "result_type", "score", "created_at", "draw_schedule", "draw_days"};

// The last six keys, from supp_hits on, are read into TrackedWinnings, not into TrackedResult
// itself. They are listed here so that they stay out of extras even when winnings_from_json
// returns none.
constexpr std::array<std::string_view, 23> TRACKED_RESULT_KEYS = {"saved_line_id",
                                                                  "saved_line_name",
                                                                  "game",
                                                                  "draw_number",
                                                                  "draw_date",
                                                                  "checked_at",
                                                                  "saved_numbers",
                                                                  "saved_bonus_numbers",
                                                                  "saved_draw_schedule",
                                                                  "saved_draw_days",
                                                                  "draw_weekday",
                                                                  "main_hits",
                                                                  "hit_numbers",
                                                                  "bonus_hit",
                                                                  "latest_main_numbers",
                                                                  "latest_bonus_numbers",
                                                                  "match_label",
                                                                  "supp_hits",
                                                                  "division",
                                                                  "prize",
                                                                  "prize_text",
                                                                  "system_divisions",
                                                                  "dividends"};

// Copies the members whose key is not in the table, in the order they are met. An entry that is
// not an object gives an empty object, so extras can always be appended later.
template <std::size_t N>
Json extras_of(const Json& entry, const std::array<std::string_view, N>& known) {
    Json extras = Json::object();
    if (!entry.is_object())
        return extras;
    for (const auto& [key, value] : entry.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            extras[key] = value;
    }
    return extras;
}

// Assignment replaces a key that is already there, so extras must hold no known key; extras_of
// sees to that when a record is read.
void append_extras(Json& object, const Json& extras) {
    if (!extras.is_object())
        return;
    for (const auto& [key, value] : extras.items())
        object[key] = value;
}

// The range is checked before narrowing, so with a 32-bit int a stored 3000000000 gives none
// instead of a wrapped number.
std::optional<int> whole_int(const Json& value) {
    auto number = json_whole_number(value);
    if (!number || *number < INT_MIN || *number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*number);
}

// Items that are not strings are skipped one by one, without rejecting the list: ["Mon", 3, "Wed"]
// gives "Mon" and "Wed". Anything but an array gives an empty list.
std::vector<std::string> texts_at(const Json& entry, const char* key) {
    std::vector<std::string> texts;
    const Json& list = json_member(entry, key);
    if (!list.is_array())
        return texts;
    for (const auto& item : list) {
        if (item.is_string())
            texts.push_back(item.get<std::string>());
    }
    return texts;
}

// None becomes an explicit null, so the key stays in the written object.
template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The keys are division numbers in decimal.
std::map<int, long long> system_divisions_from_json(const Json& object) {
    std::map<int, long long> lines;
    for (const auto& [key, value] : object.items()) {
        // At most two digits, so std::stoi below can neither throw nor overflow: "4" and "12"
        // pass, while "", "-1" and "123" are skipped.
        const bool digits = !key.empty() && key.size() <= 2 &&
                            std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        auto count = json_whole_number(value);
        // Keys such as "4" and "04" name the same division, and the one met later wins. An entry
        // whose count is not a whole number is dropped alone; the others stay.
        if (digits && count)
            lines[std::stoi(key)] = *count;
    }
    return lines;
}

// An entry counts only if its division is a whole number that fits an int; without one it is
// passed over.
Dividends dividends_from_json(const Json& list) {
    Dividends dividends;
    for (const auto& entry : list) {
        auto division = whole_int(json_member(entry, "division"));
        if (!division)
            continue;
        const Json& amount = json_member(entry, "dividend");
        // Missing winners or a dividend that is not a number stay as none, so the division is kept
        // even when its figures are unknown.
        dividends.push_back(
            {*division, json_whole_number(json_member(entry, "winners")),
             amount.is_number() ? std::optional<double>(amount.get<double>()) : std::nullopt});
    }
    return dividends;
}

// The winnings have no object of their own: their keys lie flat among the check's other keys, so
// this takes the whole entry.
std::optional<TrackedWinnings> winnings_from_json(const Json& entry) {
    const Json& prize_text = json_member(entry, "prize_text");
    // A string under prize_text, even an empty one, is what marks a check as having winnings.
    // Without it the other five keys are not looked at.
    if (!prize_text.is_string())
        return std::nullopt;
    TrackedWinnings winnings;
    winnings.supp_hits = whole_int(json_member(entry, "supp_hits")).value_or(0);
    winnings.division = whole_int(json_member(entry, "division"));
    const Json& prize = json_member(entry, "prize");
    if (prize.is_number())
        winnings.prize = prize.get<double>();
    winnings.prize_text = prize_text.get<std::string>();
    // An empty object gives an empty map, which is different from none: add_winnings writes the
    // first back as {} and leaves the key out for the second.
    if (const Json& lines = json_member(entry, "system_divisions"); lines.is_object())
        winnings.system_divisions = system_divisions_from_json(lines);
    if (const Json& dividends = json_member(entry, "dividends"); dividends.is_array())
        winnings.dividends = dividends_from_json(dividends);
    return winnings;
}

// Writes into the check's own object, matching the flat form winnings_from_json reads. As
// prize_text is always written as a string, the winnings are recognised when read again.
void add_winnings(Json& object, const TrackedWinnings& winnings) {
    object["supp_hits"] = winnings.supp_hits;
    object["division"] = optional_json(winnings.division);
    object["prize"] = optional_json(winnings.prize);
    object["prize_text"] = winnings.prize_text;
    if (winnings.system_divisions) {
        Json lines = Json::object();
        for (const auto& [division, count] : *winnings.system_divisions)
            lines[std::to_string(division)] = count;
        object["system_divisions"] = std::move(lines);
    }
    object["dividends"] = to_json(winnings.dividends);
}

}  // namespace

// Nothing is rejected here: an entry with no usable key still gives a line, with its fields at
// their defaults.
SavedLine saved_line_from_json(const Json& entry) {
    SavedLine line;
    line.id = json_string(entry, "id");
    line.game = json_string(entry, "game");
    line.name = json_string(entry, "name", "Saved Line");
    line.numbers = json_int_list(entry, "numbers");
    line.bonus_label = json_string(entry, "bonus_label");
    line.bonus_numbers = json_int_list(entry, "bonus_numbers");
    line.result_type = json_string(entry, "result_type");
    // Kept optional so that a score of 0 stays distinct from no score, which to_json writes as
    // null.
    line.score = whole_int(json_member(entry, "score"));
    line.created_at = json_string(entry, "created_at");
    line.draw_schedule = json_string(entry, "draw_schedule");
    line.draw_days = texts_at(entry, "draw_days");
    line.extras = extras_of(entry, SAVED_LINE_KEYS);
    return line;
}

TrackedResult tracked_result_from_json(const Json& entry) {
    TrackedResult result;
    result.saved_line_id = json_string(entry, "saved_line_id");
    result.saved_line_name = json_string(entry, "saved_line_name");
    result.game = json_string(entry, "game");
    result.draw_number = draw_number_from_json(json_member(entry, "draw_number"));
    result.draw_date = json_string(entry, "draw_date");
    result.checked_at = json_string(entry, "checked_at");
    result.saved_numbers = json_int_list(entry, "saved_numbers");
    result.saved_bonus_numbers = json_int_list(entry, "saved_bonus_numbers");
    result.saved_draw_schedule = json_string(entry, "saved_draw_schedule");
    result.saved_draw_days = texts_at(entry, "saved_draw_days");
    result.draw_weekday = json_string(entry, "draw_weekday");
    // Unlike a line's score, the hits have no unknown state: a missing, fractional or out of range
    // value counts as 0.
    result.main_hits = whole_int(json_member(entry, "main_hits")).value_or(0);
    result.hit_numbers = json_int_list(entry, "hit_numbers");
    result.bonus_hit = json_bool(entry, "bonus_hit");
    result.latest_main_numbers = json_int_list(entry, "latest_main_numbers");
    result.latest_bonus_numbers = json_int_list(entry, "latest_bonus_numbers");
    result.match_label = json_string(entry, "match_label");
    result.winnings = winnings_from_json(entry);
    result.extras = extras_of(entry, TRACKED_RESULT_KEYS);
    return result;
}

// Every known key is written, even if the stored entry lacked it. Unknown keys that stood between
// known ones move behind them.
Json to_json(const SavedLine& line) {
    Json object = Json::object();
    object["id"] = line.id;
    object["game"] = line.game;
    object["name"] = line.name;
    object["numbers"] = line.numbers;
    object["bonus_label"] = line.bonus_label;
    object["bonus_numbers"] = line.bonus_numbers;
    object["result_type"] = line.result_type;
    object["score"] = optional_json(line.score);
    object["created_at"] = line.created_at;
    object["draw_schedule"] = line.draw_schedule;
    object["draw_days"] = line.draw_days;
    append_extras(object, line.extras);
    return object;
}

Json to_json(const TrackedResult& result) {
    Json object = Json::object();
    object["saved_line_id"] = result.saved_line_id;
    object["saved_line_name"] = result.saved_line_name;
    object["game"] = result.game;
    object["draw_number"] = to_json(result.draw_number);
    object["draw_date"] = result.draw_date;
    object["checked_at"] = result.checked_at;
    object["saved_numbers"] = result.saved_numbers;
    object["saved_bonus_numbers"] = result.saved_bonus_numbers;
    object["saved_draw_schedule"] = result.saved_draw_schedule;
    object["saved_draw_days"] = result.saved_draw_days;
    object["draw_weekday"] = result.draw_weekday;
    object["main_hits"] = result.main_hits;
    object["hit_numbers"] = result.hit_numbers;
    object["bonus_hit"] = result.bonus_hit;
    object["latest_main_numbers"] = result.latest_main_numbers;
    object["latest_bonus_numbers"] = result.latest_bonus_numbers;
    object["match_label"] = result.match_label;
    // A check without winnings gets none of the six winnings keys, not even as null, so it reads
    // back as having none.
    if (result.winnings)
        add_winnings(object, *result.winnings);
    append_extras(object, result.extras);
    return object;
}

// Builds on the line's own object, extras included. The three keys are set after that, so they
// replace any extra of the same name.
Json to_json(const SavedLineSummary& summary) {
    Json object = to_json(summary.line);
    object["checks_count"] = summary.checks_count;
    object["latest_result"] = summary.latest_result ? to_json(*summary.latest_result) : Json(nullptr);
    object["best_result"] = summary.best_result ? to_json(*summary.best_result) : Json(nullptr);
    return object;
}

Json to_json(const VaultSnapshot& snapshot) {
    // One generic lambda serves both record types: overload resolution picks the to_json for a
    // summary or a check. It starts from an array, so an empty list is written as [] and not as
    // null.
    auto list_of = [](const auto& records) {
        Json list = Json::array();
        for (const auto& record : records)
            list.push_back(to_json(record));
        return list;
    };
    Json object = Json::object();
    object["saved_lines"] = list_of(snapshot.saved_lines);
    object["tracked_results"] = list_of(snapshot.tracked_results);
    object["recent_hits"] = list_of(snapshot.recent_hits);
    // The totals come from the snapshot's own counters, not from the list sizes, since the list of
    // checks may be cut to a limit.
    object["total_saved_lines"] = snapshot.total_saved_lines;
    object["total_tracked_results"] = snapshot.total_tracked_results;
    object["best_hit"] = snapshot.best_hit ? to_json(*snapshot.best_hit) : Json(nullptr);
    return object;
}

}  // namespace bv
