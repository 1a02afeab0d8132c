/*
 * Works out when a game's results are due and, from that, whether the newest known draw is
 * current. An instant becomes a local day number counted from 1 January 1970, nearby days are
 * tested against a weekly table, and a matching day is turned back into an instant in the draws'
 * time zone. draw_watch_status combines the last and next due times with the last attempt to
 * choose a state and the next check, while the text functions show due times in the user's own
 * zone.
 */
#include "official/draw_clock.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/date_text.h"
#include "common/errors.h"
#include "engine/game_rules.h"

namespace bv {

namespace {

using std::chrono::seconds;

constexpr std::int64_t SECONDS_PER_DAY = 86400;
// Every game draws at least once a week.
constexpr int DAYS_TO_SEARCH = 8;

// Each number is used as an index, so callers must keep to 0 for Monday up to 6 for Sunday.
constexpr std::array<bool, 7> days_of(std::initializer_list<int> days) {
    std::array<bool, 7> out{};
    for (int day : days)
        out[static_cast<std::size_t>(day)] = true;
    return out;
}

constexpr int MONDAY = 0, TUESDAY = 1, WEDNESDAY = 2, THURSDAY = 3, FRIDAY = 4, SATURDAY = 5, SUNDAY = 6;

// The draw days of the shipped histories since each game's last change of format.
constexpr std::array<GameDrawClock, 5> GAME_DRAW_CLOCKS = {{
    {"Saturday Lotto", days_of({SATURDAY}), SATURDAY_LOTTO_RESULTS_TIME},
    {"Weekday Windfall", days_of({MONDAY, WEDNESDAY, FRIDAY}), WEEKDAY_WINDFALL_RESULTS_TIME},
    {"Oz Lotto", days_of({TUESDAY}), OZ_LOTTO_RESULTS_TIME},
    {"Powerball", days_of({THURSDAY}), POWERBALL_RESULTS_TIME},
    {"Set for Life", days_of({MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY, SUNDAY}),
     SET_FOR_LIFE_RESULTS_TIME},
}};

const GameDrawClock& clock_of(std::string_view game_name) {
    for (const auto& clock : GAME_DRAW_CLOCKS) {
        if (clock.game == game_name)
            return clock;
    }
    throw ValueError("Unknown game: " + std::string(game_name));
}

std::int64_t floor_day(std::int64_t epoch_seconds) {
    std::int64_t day = epoch_seconds / SECONDS_PER_DAY;
    // Integer division rounds towards zero, so a negative remainder takes off one more day: -1
    // second gives 0, then day -1, the last day of 1969.
    return epoch_seconds % SECONDS_PER_DAY < 0 ? day - 1 : day;
}

int monday_based_weekday(std::int64_t day) {
    // Day 0 was a Thursday, hence the 3. Adding 7 keeps earlier days in range: day -4 gives -1,
    // then 6, a Sunday.
    return static_cast<int>(((day + 3) % 7 + 7) % 7);
}

std::int64_t local_day(TimePoint when) {
    const auto local = draw_time_zone().to_local(std::chrono::floor<seconds>(when));
    return floor_day(local.time_since_epoch().count());
}

// The results instant of the game on that Sydney date, none when it does not draw then.
std::optional<TimePoint> results_on(const GameDrawClock& clock, std::int64_t day) {
    if (!clock.draw_days[static_cast<std::size_t>(monday_based_weekday(day))])
        return std::nullopt;
    // This is wall-clock time, not an instant; converting it through the zone keeps the results at
    // the same local hour when daylight saving starts or ends.
    const seconds wall{day * SECONDS_PER_DAY + clock.results_time.hour * 3600 +
                       clock.results_time.minute * 60};
    return draw_time_zone().to_sys(LocalSeconds{wall});
}

std::string twelve_hour_clock(const LocalDateTime& local) {
    // Hours 0 and 12 both show as 12: 00:30 gives "12:30 AM" and 21:00 gives "09:00 PM".
    const int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d %s", hour, local.minute, local.hour < 12 ? "AM" : "PM");
    return buffer;
}

// "Saturday 09:00 PM" in the user's local time.
std::string local_draw_time_text(TimePoint due) {
    const LocalDateTime local = to_local(due);
    return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(local.weekday())]) + " " +
           twelve_hour_clock(local);
}

}  // namespace

std::optional<GameDrawClock> game_draw_clock(std::string_view game_name) {
    for (const auto& clock : GAME_DRAW_CLOCKS) {
        if (clock.game == game_name)
            return clock;
    }
    return std::nullopt;
}

const TimeZone& draw_time_zone() {
    // Built on the first call and shared from then on; C++ makes this initialisation thread-safe.
    // The fixed rule stands in when the named zone does not load, and it must parse, as its result
    // is dereferenced unchecked.
    static const TimeZone zone = [] {
        if (auto loaded = TimeZone::load(DRAW_TIME_ZONE))
            return *loaded;
        return TimeZone::from_rule(*parse_posix_zone_rule(DRAW_TIME_ZONE_RULE));
    }();
    return zone;
}

TimePoint next_results_due(std::string_view game_name, TimePoint after) {
    const GameDrawClock& clock = clock_of(game_name);
    const std::int64_t today = local_day(after);
    // Starts with today, whose results may still be ahead. For a weekly game asked just after its
    // results, offset 0 is already past and offset 7 gives the answer.
    for (int offset = 0; offset <= DAYS_TO_SEARCH; ++offset) {
        const auto due = results_on(clock, today + offset);
        if (due && *due > after)
            return *due;
    }
    throw ValueError("No draw day for " + std::string(game_name));
}

TimePoint last_results_due(std::string_view game_name, TimePoint at) {
    const GameDrawClock& clock = clock_of(game_name);
    const std::int64_t today = local_day(at);
    for (int offset = 0; offset <= DAYS_TO_SEARCH; ++offset) {
        const auto due = results_on(clock, today - offset);
        // A due time equal to at counts here, while next_results_due wants a later one, so at the
        // exact instant of the results that draw is the last one and not the next.
        if (due && *due <= at)
            return *due;
    }
    throw ValueError("No draw day for " + std::string(game_name));
}

std::int64_t draw_day_of(TimePoint due) {
    return local_day(due);
}

std::optional<std::int64_t> draw_day_from_text(std::string_view draw_date) {
    const auto date = read_date_text(draw_date);
    if (!date)
        return std::nullopt;
    return days_from_civil(date->year, date->month, date->day);
}

std::string next_draw_text(std::string_view game_name, TimePoint now) {
    return "Next draw: " + local_draw_time_text(next_results_due(game_name, now));
}

std::string other_next_draws_text(std::string_view shown_game, TimePoint now) {
    std::vector<std::pair<TimePoint, std::string_view>> draws;
    for (const auto game : GAME_NAMES) {
        if (game != shown_game)
            draws.emplace_back(next_results_due(game, now), game);
    }
    // Games due at the same instant keep their order from GAME_NAMES.
    std::stable_sort(draws.begin(), draws.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [due, game] : draws) {
        if (!text.empty())
            text += '\n';
        text += std::string(game) + ": " + local_draw_time_text(due);
    }
    return text;
}

DrawWatchStatus draw_watch_status(std::string_view game_name, std::optional<std::int64_t> newest_draw_day,
                                  TimePoint now, std::optional<TimePoint> last_attempt) {
    DrawWatchStatus status;
    status.due = last_results_due(game_name, now);
    // The newest draw is already the due one or a later one, so nothing is wanted before the next
    // results.
    if (newest_draw_day && *newest_draw_day >= draw_day_of(status.due)) {
        status.next_check = next_results_due(game_name, now);
        return status;
    }
    // Only tries made for this draw count: a machine that was off for days fetches at once.
    const bool tried = last_attempt && *last_attempt >= status.due;
    // Giving up takes both a try since the results fell due and the end of the waiting time;
    // without such a try the state is Due, however late it is.
    if (tried && now >= status.due + RESULTS_WAIT_LIMIT) {
        status.state = DrawWatchStatus::State::GaveUp;
        status.next_check = next_results_due(game_name, now);
        return status;
    }
    status.state = DrawWatchStatus::State::Due;
    // Any recent attempt spaces out the next one, even an attempt made shortly before this draw
    // fell due. Once the interval has passed, or with no attempt at all, the check is due now.
    status.next_check = last_attempt && *last_attempt + RESULTS_RETRY_INTERVAL > now
                            ? *last_attempt + RESULTS_RETRY_INTERVAL
                            : now;
    return status;
}

}  // namespace bv
