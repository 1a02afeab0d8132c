#include "shell/support/dashboard_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/regex.h"
#include "engine/game_rules.h"
#include "vault/schedule_days.h"

namespace bv::shell {
namespace {

// The weekday (0 = Monday) of a site time written "%Y-%m-%d %H:%M:%S", as the strict
// C parser reads it: fields of one or two digits, a four-digit year.
std::optional<int> site_time_weekday(std::string_view site_time) {
    static const Regex pattern("^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})$");
    const auto match = pattern.search(site_time);
    if (!match)
        return std::nullopt;
    LocalDateTime value;
    value.year = std::stoi(match->group(1));
    value.month = std::stoi(match->group(2));
    value.day = std::stoi(match->group(3));
    value.hour = std::stoi(match->group(4));
    value.minute = std::stoi(match->group(5));
    value.second = std::stoi(match->group(6));
    if (value.month < 1 || value.month > 12 || value.day < 1 ||
        value.day > days_in_month(value.year, value.month) || value.hour > 23 || value.minute > 59 ||
        value.second > 61) {
        return std::nullopt;
    }
    return value.weekday();
}

// The one clock every dashboard time is written in: twelve hours, AM or PM.
int hour_of_12(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}

const char* meridiem(int hour) {
    return hour < 12 ? "AM" : "PM";
}

}  // namespace

std::string build_brand_card_title(std::string_view game_name, std::string_view schedule_text,
                                   std::string_view site_time) {
    const auto days = bv::extract_schedule_days(schedule_text);
    if (days.empty())
        return "Ready for " + std::string(game_name);
    int today = to_local(bv::now()).weekday();
    if (!site_time.empty()) {
        if (auto weekday = site_time_weekday(site_time))
            today = *weekday;
    }
    const auto is_draw_day = [&](int weekday) {
        return std::find(days.begin(), days.end(), WEEKDAY_NAMES[static_cast<std::size_t>(weekday)]) !=
               days.end();
    };
    if (is_draw_day(today))
        return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(today)]) + "'s Draw Ready";
    for (int ahead = 1; ahead <= 6; ++ahead) {
        const int weekday = (today + ahead) % 7;
        if (is_draw_day(weekday)) {
            return "Ready for " + std::string(WEEKDAY_NAMES[static_cast<std::size_t>(weekday)]) + "'s Draw";
        }
    }
    return "Ready for " + std::string(game_name);
}

std::string format_timestamp(std::string_view value) {
    if (value.empty())
        return "Unknown";
    std::string text(value);
    text.erase(std::remove(text.begin(), text.end(), 'Z'), text.end());
    LocalDateTime parsed;
    if (!parse_iso_datetime(text, parsed))
        return std::string(value);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d %s %04d %02d:%02d %s", parsed.day,
                  month_abbreviation(parsed.month), parsed.year, hour_of_12(parsed.hour), parsed.minute,
                  meridiem(parsed.hour));
    return buffer;
}

std::string format_clock_time(std::string_view value) {
    LocalDateTime parsed;
    if (!parse_iso_datetime(value, parsed))
        return std::string(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %s", hour_of_12(parsed.hour), parsed.minute,
                  parsed.second, meridiem(parsed.hour));
    return buffer;
}

}  // namespace bv::shell
