#include "vault/schedule_days.h"

#include "common/regex.h"
#include "engine/game_rules.h"

namespace bv {

namespace {

// A word character is a letter, a digit or the underscore, in any script.
std::string whole_word(std::string_view inner) {
    return "(*UCP)(?<![\\p{L}\\p{N}_])(?:" + std::string(inner) + ")(?![\\p{L}\\p{N}_])";
}

const Regex& day_pattern(std::size_t index) {
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> list;
        for (auto day : WEEKDAY_NAMES)
            list.emplace_back(whole_word(day), Regex::CaseInsensitive);
        return list;
    }();
    return patterns[index];
}

std::vector<std::string> day_range(std::size_t first, std::size_t last) {
    std::vector<std::string> days;
    for (std::size_t i = first; i <= last; ++i)
        days.emplace_back(WEEKDAY_NAMES[i]);
    return days;
}

}  // namespace

std::vector<std::string> extract_schedule_days(std::string_view schedule_text) {
    static const Regex weekday(whole_word("weekday"), Regex::CaseInsensitive);
    static const Regex every_day(whole_word("every\\s*day|daily"), Regex::CaseInsensitive);
    std::vector<std::string> days;
    for (std::size_t i = 0; i < WEEKDAY_NAMES.size(); ++i) {
        if (day_pattern(i).contains(schedule_text))
            days.emplace_back(WEEKDAY_NAMES[i]);
    }
    if (!days.empty())
        return days;
    if (weekday.contains(schedule_text))
        return day_range(0, 4);
    if (every_day.contains(schedule_text))
        return day_range(0, 6);
    return {};
}

std::string first_weekday_named_in(std::string_view text) {
    for (std::size_t i = 0; i < WEEKDAY_NAMES.size(); ++i) {
        if (day_pattern(i).contains(text))
            return std::string(WEEKDAY_NAMES[i]);
    }
    return {};
}

}  // namespace bv
