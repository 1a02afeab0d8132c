#include "history/draw_records.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/date_text.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::string describe_count(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

const FormatEra& format_era(std::string_view game_name) {
    static const std::map<std::string, FormatEra, std::less<>> eras = {
        {"Saturday Lotto", {0, "", "6 from 45 with 2 supplementaries"}},
        {"Weekday Windfall", {4392, "2024-05-20", "6 from 45 with 2 supplementaries"}},
        {"Oz Lotto", {1474, "2022-05-17", "7 from 47 with 3 supplementaries"}},
        {"Powerball", {1144, "2018-04-19", "7 from 35 with a Powerball from 1 to 20"}},
        {"Set for Life", {1691, "2020-03-23", "7 from 44 with 2 supplementaries"}},
    };
    auto found = eras.find(game_name);
    if (found == eras.end())
        game_rules(game_name);  // throws the unknown-game error
    return found->second;
}

std::optional<std::string> parse_draw_date(std::string_view text) {
    const auto date = read_date_text(text);
    if (!date)
        return {};
    return iso_date_text(*date);
}

std::string draw_problem(std::string_view game_name, const DrawRecord& draw) {
    const GameRules& rules = game_rules(game_name);
    const FormatEra& era = format_era(game_name);
    const std::string range = "1 to " + std::to_string(rules.range);
    if (static_cast<int>(draw.main.size()) != rules.main) {
        return std::to_string(draw.main.size()) +
               (draw.main.size() == 1 ? " main number; " : " main numbers; ") + std::string(game_name) +
               " draws " + std::to_string(rules.main);
    }
    std::set<int> mains;
    for (int number : draw.main) {
        if (number < 1 || number > rules.range)
            return "main number " + std::to_string(number) + " is outside " + range;
        if (!mains.insert(number).second)
            return "main number " + std::to_string(number) + " appears twice";
    }
    if (rules.has_powerball()) {
        if (draw.secondary.size() != 1)
            return "expected one Powerball, found " + std::to_string(draw.secondary.size());
        if (draw.secondary[0] < 1 || draw.secondary[0] > *rules.powerball_range) {
            return "Powerball " + std::to_string(draw.secondary[0]) + " is outside 1 to " +
                   std::to_string(*rules.powerball_range);
        }
    } else {
        const int supp = rules.supp.value_or(0);
        if (static_cast<int>(draw.secondary.size()) != supp) {
            return "expected " + describe_count(supp, "supplementary number", "supplementary numbers") +
                   ", found " + std::to_string(draw.secondary.size());
        }
        std::set<int> seen;
        for (int number : draw.secondary) {
            if (number < 1 || number > rules.range)
                return "supplementary number " + std::to_string(number) + " is outside " + range;
            if (mains.count(number))
                return "supplementary number " + std::to_string(number) + " is also a main number";
            if (!seen.insert(number).second)
                return "supplementary number " + std::to_string(number) + " appears twice";
        }
    }
    const bool early_number = draw.draw_number && *draw.draw_number < era.first_draw;
    const bool early_date = !draw.draw_number && !draw.date.empty() && draw.date < era.first_date;
    if (early_number || early_date) {
        return "drawn before the current " + era.description + " format, which began with draw " +
               std::to_string(era.first_draw) + " on " + era.first_date;
    }
    return {};
}

}  // namespace bv
