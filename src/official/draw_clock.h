#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/time_zone.h"

namespace bv {

// The operator draws in Melbourne and Sydney time; every results time below is a wall
// clock there, so a draw keeps its local hour across both daylight-saving changes.
inline constexpr std::string_view DRAW_TIME_ZONE = "Australia/Sydney";
// Used only where the system has no time-zone database.
inline constexpr std::string_view DRAW_TIME_ZONE_RULE = "AEST-10AEDT,M10.1.0,M4.1.0/3";

struct ResultsTime {
    int hour = 0;
    int minute = 0;
};

// Entries close at 7:30pm and the draws run soon after (the official schedule texts);
// the results service has the numbers about an hour later, hence 9pm with a margin.
inline constexpr ResultsTime SATURDAY_LOTTO_RESULTS_TIME{21, 0};
inline constexpr ResultsTime WEEKDAY_WINDFALL_RESULTS_TIME{21, 0};
inline constexpr ResultsTime OZ_LOTTO_RESULTS_TIME{21, 0};
inline constexpr ResultsTime POWERBALL_RESULTS_TIME{21, 0};
inline constexpr ResultsTime SET_FOR_LIFE_RESULTS_TIME{21, 0};

// After results were due, the check repeats at this interval until the draw arrives,
// and stops once the results are this late.
inline constexpr std::chrono::minutes RESULTS_RETRY_INTERVAL{15};
inline constexpr std::chrono::hours RESULTS_WAIT_LIMIT{24};

// When a game's results come out: its draw days of the current era (0 = Monday, as the
// shipped histories show them) and its results time in DRAW_TIME_ZONE.
struct GameDrawClock {
    std::string_view game;
    std::array<bool, 7> draw_days{};
    ResultsTime results_time;
};

// Nullopt for a name that is not a game.
std::optional<GameDrawClock> game_draw_clock(std::string_view game_name);

// The zone of DRAW_TIME_ZONE from the system database, else its fixed rule.
const TimeZone& draw_time_zone();

// The first results time of the game strictly after `after`; throws ValueError for an
// unknown game.
TimePoint next_results_due(std::string_view game_name, TimePoint after);
// The newest results time of the game at or before `at`.
TimePoint last_results_due(std::string_view game_name, TimePoint at);
// The draw's date (days since 1970-01-01 in DRAW_TIME_ZONE) whose results are due at `due`.
std::int64_t draw_day_of(TimePoint due);
// Days since 1970-01-01 of the date an official draw date text names ("2026-10-31T00:00:00");
// nullopt when it names none.
std::optional<std::int64_t> draw_day_from_text(std::string_view draw_date);

// "Next draw: Saturday 09:00 PM": the game's next results time after `now`, in the
// user's local time.
std::string next_draw_text(std::string_view game_name, TimePoint now);

// "Set for Life: Sunday 09:00 PM" for every game but `shown_game`, one a line, soonest
// first (games due together keep the menu's order).
std::string other_next_draws_text(std::string_view shown_game, TimePoint now);

// Whether a game's newest results are waiting to be fetched.
struct DrawWatchStatus {
    enum class State {
        Waiting,  // the newest due draw is held; nothing to do before `next_check`
        Due,      // the newest due draw is missing: fetch at `next_check`
        GaveUp,   // tried and missing for RESULTS_WAIT_LIMIT: no more tries before the next results
    };
    State state = State::Waiting;
    TimePoint due;         // the newest results time at or before now
    TimePoint next_check;  // when to look again
};

// `newest_draw_day` is the date of the newest draw the app holds (draw_day_from_text);
// `last_attempt` the time of the last fetch made, none when none was; a fetch made before
// the due time does not count as a try for that draw.
DrawWatchStatus draw_watch_status(std::string_view game_name, std::optional<std::int64_t> newest_draw_day,
                                  TimePoint now, std::optional<TimePoint> last_attempt = std::nullopt);

}  // namespace bv
