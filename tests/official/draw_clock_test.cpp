/*
 * Checks time zone arithmetic and the draw schedule built on it: first offsets and wall-to-UTC
 * conversion, then the next and last results times, then the texts in the user's own zone, and
 * last the watch state that says when to fetch. Instants are written in UTC through utc(), so 9pm
 * in Sydney shows up as 10:00 in daylight time and 11:00 in standard time. The functions under
 * test take the present moment as an argument, which keeps the machine's clock out of the results.
 * The text tests also depend on the process-wide TZ variable, so they hold a LocalZone while they
 * run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "common/errors.h"
#include "common/time_zone.h"
#include "official/draw_clock.h"
#include "support/fake_clock.h"

namespace bv {
namespace {

using namespace std::chrono;

SysSeconds utc(int y, int m, int d, int h, int min = 0) {
    return sys_days{year{y} / m / d} + hours{h} + minutes{min};
}

// The user's desktop zone for one test; ctest pins Australia/Sydney otherwise.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        const char* old = std::getenv("TZ");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        saved_ = old ? old : "";
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; local time conversions may otherwise go on using the
        // earlier zone.
        tzset();
    }
    // Runs on every way out of a test, a failed ASSERT included, so one case's zone does not leak
    // into the next.
    ~LocalZone() {
        setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

TEST(TimeZone, SydneyFromTheDatabaseChangesOnTheFirstSundaysOfAprilAndOctober) {
    const auto sydney = TimeZone::load("Australia/Sydney");
    ASSERT_TRUE(sydney);
    // 5 Apr 2026 03:00 AEDT goes back to 02:00 AEST; 4 Oct 2026 02:00 AEST goes on to 03:00.
    EXPECT_EQ(sydney->offset_at(utc(2026, 4, 4, 15, 59)), hours{11});
    // 03:00 on 5 April less eleven hours is 16:00 UTC on the 4th. The pair of checks around it
    // pins the change to the exact minute: the new offset holds from that instant on, not after
    // it.
    EXPECT_EQ(sydney->offset_at(utc(2026, 4, 4, 16, 0)), hours{10});
    // Likewise 02:00 on 4 October less ten hours is 16:00 UTC on the 3rd.
    EXPECT_EQ(sydney->offset_at(utc(2026, 10, 3, 15, 59)), hours{10});
    EXPECT_EQ(sydney->offset_at(utc(2026, 10, 3, 16, 0)), hours{11});
}

TEST(TimeZone, TheFixedRuleAgreesWithTheDatabaseHourByHour) {
    const auto sydney = TimeZone::load("Australia/Sydney");
    const auto rule = parse_posix_zone_rule(DRAW_TIME_ZONE_RULE);
    // Both are dereferenced in the loop, so a failed load has to end the test here.
    ASSERT_TRUE(sydney && rule);
    // Four years, one of them a leap year, make 1461 days or 35064 hours. Sydney's changes fall on
    // whole UTC hours, so hourly steps land on each change itself. ASSERT stops at the first
    // difference instead of printing one for each wrong hour.
    for (SysSeconds at = utc(2024, 1, 1, 0); at < utc(2028, 1, 1, 0); at += hours{1})
        ASSERT_EQ(rule->offset_at(at), sydney->offset_at(at)) << at.time_since_epoch().count();
}

TEST(TimeZone, NorthernRulesAndZonesPastTheirListedChangesFollowTheClosingRule) {
    const auto london = TimeZone::load("Europe/London");
    ASSERT_TRUE(london);
    // Fat files list changes to 2037 only; 2040 comes from the footer rule.
    EXPECT_EQ(london->offset_at(utc(2040, 7, 1, 12)), hours{1});
    EXPECT_EQ(london->offset_at(utc(2040, 1, 1, 12)), hours{0});
    // In this notation M3.5.0 is the last Sunday of March and /1 sets the change at 01:00. M10.5.0
    // gives no time, so the default of 02:00 applies; it is read in summer time and is thus 01:00
    // UTC. Daylight time here begins and ends within one calendar year, whereas Sydney's runs over
    // New Year.
    const auto rule = parse_posix_zone_rule("GMT0BST,M3.5.0/1,M10.5.0");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->offset_at(utc(2026, 3, 29, 0, 59)), hours{0});
    EXPECT_EQ(rule->offset_at(utc(2026, 3, 29, 1, 0)), hours{1});
    EXPECT_EQ(rule->offset_at(utc(2026, 10, 25, 0, 59)), hours{1});
    EXPECT_EQ(rule->offset_at(utc(2026, 10, 25, 1, 0)), hours{0});
}

TEST(TimeZone, WallTimesSkippedOrRepeatedByAChangeHaveOneInstant) {
    const TimeZone& sydney = draw_time_zone();
    // Gives a local time, a separate type from utc()'s, so a wall time cannot be compared with an
    // instant without going through to_sys.
    auto wall = [](int y, int m, int d, int h, int min) {
        return local_days{year{y} / m / d} + hours{h} + minutes{min};
    };
    // 02:30 does not exist on this day. The offset from before the change is applied: 02:30 less
    // ten hours is 16:30 UTC, which Sydney clocks show as 03:30.
    EXPECT_EQ(sydney.to_sys(wall(2026, 10, 4, 2, 30)), utc(2026, 10, 3, 16, 30));  // skipped
    // 02:30 comes twice, at 15:30 UTC under the eleven-hour offset and at 16:30 UTC under the
    // ten-hour one. The earlier instant is the answer.
    EXPECT_EQ(sydney.to_sys(wall(2026, 4, 5, 2, 30)), utc(2026, 4, 4, 15, 30));    // repeated: first
    EXPECT_EQ(sydney.to_sys(wall(2026, 7, 1, 21, 0)), utc(2026, 7, 1, 11, 0));
}

TEST(TimeZone, BrokenFilesAndRulesAreRefused) {
    EXPECT_FALSE(TimeZone::from_tzif(""));
    // The magic and version are right but everything after them is zero, so a good beginning alone
    // does not make a zone.
    EXPECT_FALSE(TimeZone::from_tzif("TZif2" + std::string(60, '\0')));
    // A name that climbs out of the zone directory gives no zone, even though such a file may well
    // exist.
    EXPECT_FALSE(TimeZone::load("../../etc/passwd"));
    EXPECT_FALSE(TimeZone::load("No/Such_Zone"));
    // In turn: nothing, a name that is too short, a name without an offset, a daylight name
    // without change dates, month 13, and dates in the J day-of-year form. POSIX allows that last
    // form, but this parser takes only the M form used above.
    for (const char* text :
         {"", "AE", "AEST", "AEST-10AEDT", "AEST-10AEDT,M13.1.0,M4.1.0", "AEST-10AEDT,J60,J300"})
        EXPECT_FALSE(parse_posix_zone_rule(text)) << text;
}

struct DueCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold just letters,
    // digits and underscores.
    const char* name;
    const char* game;
    SysSeconds now;
    SysSeconds next_due;
};

class NextResults : public ::testing::TestWithParam<DueCase> {};

// The answer lies strictly after the given moment: asked at a results time itself, the function
// names the following draw. The cases at 4 April 10:00 and 3 October 11:00 UTC pin this.
TEST_P(NextResults, AreTheGamesNextDrawDayAtNinePmSydneyTime) {
    EXPECT_EQ(next_results_due(GetParam().game, GetParam().now), GetParam().next_due);
}

// The wall time stays at 21:00 while the UTC hour moves. From 4 April 10:00 to 11 April 11:00 is a
// week and an hour, and from 3 October 11:00 to 10 October 10:00 a week less an hour. Adding seven
// days to the UTC instant would therefore miss both. On the night of the October change the next
// daily draw is only 23 hours after the last.
INSTANTIATE_TEST_SUITE_P(
    Games, NextResults,
    ::testing::Values(
        DueCase{"saturday_in_summer_time", "Saturday Lotto", utc(2026, 1, 5, 0), utc(2026, 1, 10, 10)},
        DueCase{"saturday_before_the_april_change", "Saturday Lotto", utc(2026, 4, 4, 9),
                utc(2026, 4, 4, 10)},
        DueCase{"saturday_after_the_april_change", "Saturday Lotto", utc(2026, 4, 4, 10),
                utc(2026, 4, 11, 11)},
        DueCase{"saturday_across_the_october_change", "Saturday Lotto", utc(2026, 10, 1, 0),
                utc(2026, 10, 3, 11)},
        DueCase{"saturday_first_in_summer_time", "Saturday Lotto", utc(2026, 10, 3, 11),
                utc(2026, 10, 10, 10)},
        DueCase{"weekday_windfall_friday_to_monday", "Weekday Windfall", utc(2026, 7, 3, 11),
                utc(2026, 7, 6, 11)},
        DueCase{"weekday_windfall_monday_to_wednesday", "Weekday Windfall", utc(2026, 7, 6, 11),
                utc(2026, 7, 8, 11)},
        DueCase{"oz_lotto_tuesday", "Oz Lotto", utc(2026, 12, 25, 0), utc(2026, 12, 29, 10)},
        DueCase{"powerball_thursday", "Powerball", utc(2026, 5, 1, 0), utc(2026, 5, 7, 11)},
        DueCase{"set_for_life_tonight", "Set for Life", utc(2026, 4, 5, 9), utc(2026, 4, 5, 11)},
        DueCase{"set_for_life_the_night_of_the_october_change", "Set for Life", utc(2026, 10, 3, 12),
                utc(2026, 10, 4, 10)}),
    [](const auto& info) { return std::string(info.param.name); });

class DrawClockOverAYear : public ::testing::TestWithParam<const char*> {};

// Every hour of 2026 on the fake clock: the next results time is the first draw day's
// 9pm Sydney time after now, and the last one the newest before it.
TEST_P(DrawClockOverAYear, NamesTheFirstResultsAfterAndTheLastBeforeEveryHour) {
    const std::string game = GetParam();
    const auto clock = game_draw_clock(game);
    ASSERT_TRUE(clock);
    test::FakeClock fake(utc(2026, 1, 1, 0));
    const TimeZone& sydney = draw_time_zone();
    int checked = 0;
    while (fake.now() < utc(2027, 1, 1, 0)) {
        const TimePoint now = fake.now();
        const TimePoint next = next_results_due(game, now);
        const TimePoint last = last_results_due(game, now);
        // to_local is given whole seconds, so the clock's finer time point is rounded down first.
        const auto wall = sydney.to_local(floor<seconds>(next));
        const auto wall_day = floor<days>(wall);
        ASSERT_EQ(wall - wall_day, hours{21}) << checked;
        // iso_encoding counts Monday as 1 and Sunday as 7, while draw_days starts at 0. A
        // Thursday, encoded as 4, is thus entry 3.
        ASSERT_TRUE(clock->draw_days[static_cast<std::size_t>(weekday{wall_day}.iso_encoding() - 1)]);
        ASSERT_GT(next, now);
        // Equality is allowed here but not for the next time: in the hour when results fall due,
        // the last time is now itself.
        ASSERT_LE(last, now);
        ASSERT_LE(next - last, days{7} + hours{1}) << "a week, an hour longer across the April change";
        // Asking again from the last results time must lead straight to the next one; a skipped
        // draw day between them would show up here.
        ASSERT_EQ(next_results_due(game, last), next) << "a results time between the last and the next";
        fake.advance(hours{1});
        ++checked;
    }
    // 2026 is no leap year, so this is 8760. It shows that the loop really covered the year.
    EXPECT_EQ(checked, 365 * 24);
}

INSTANTIATE_TEST_SUITE_P(Games, DrawClockOverAYear,
                         ::testing::Values("Saturday Lotto", "Weekday Windfall", "Oz Lotto", "Powerball",
                                           "Set for Life"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may not hold spaces, so "Saturday Lotto" becomes
                             // "Saturday_Lotto".
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST(DrawClock, UnknownGamesAreRefused) {
    EXPECT_FALSE(game_draw_clock("Keno"));
    // The lookup above reports an unknown game by an empty result, while the due-time function
    // throws.
    EXPECT_THROW(next_results_due("Keno", utc(2026, 1, 1, 0)), ValueError);
}

struct LocalTextCase {
    const char* name;
    const char* zone;
    const char* game;
    SysSeconds now;
    const char* text;
};

class NextDrawText : public ::testing::TestWithParam<LocalTextCase> {};

// Sydney and London change their clocks on different weekends, so the user's hour of a
// 9pm Sydney draw moves three times a year.
TEST_P(NextDrawText, IsInTheUsersLocalTime) {
    // Must be in place before the text is made, and stays until the comparison is done.
    LocalZone zone(GetParam().zone);
    EXPECT_EQ(next_draw_text(GetParam().game, GetParam().now), GetParam().text);
}

// The London rows trace the moves: in January 10:00 UTC is 10 AM; on 4 April London is already an
// hour ahead of UTC and Sydney still in daylight time, giving 11 AM; in July the draw is at 11:00
// UTC, which is noon in London.
INSTANTIATE_TEST_SUITE_P(
    Zones, NextDrawText,
    ::testing::Values(LocalTextCase{"sydney_summer", "Australia/Sydney", "Saturday Lotto", utc(2026, 1, 5, 0),
                                    "Next draw: Saturday 09:00 PM"},
                      LocalTextCase{"sydney_winter", "Australia/Sydney", "Saturday Lotto", utc(2026, 7, 5, 0),
                                    "Next draw: Saturday 09:00 PM"},
                      LocalTextCase{"london_both_in_standard_or_summer", "Europe/London", "Saturday Lotto",
                                    utc(2026, 1, 5, 0), "Next draw: Saturday 10:00 AM"},
                      LocalTextCase{"london_summer_sydney_summer", "Europe/London", "Saturday Lotto",
                                    utc(2026, 4, 1, 0), "Next draw: Saturday 11:00 AM"},
                      LocalTextCase{"london_summer_sydney_winter", "Europe/London", "Saturday Lotto",
                                    utc(2026, 7, 5, 0), "Next draw: Saturday 12:00 PM"},
                      LocalTextCase{"los_angeles_a_day_behind", "America/Los_Angeles", "Powerball",
                                    utc(2026, 7, 1, 0), "Next draw: Thursday 04:00 AM"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other games' draws beside the shown one: soonest first, games due at the same time
// in the menu's order, the shown game left out.
TEST(OtherNextDraws, ListsTheOtherGamesSoonestFirst) {
    // Set to Sydney so that the days and hours in the text are those of the draws themselves.
    LocalZone zone("Australia/Sydney");
    // Saturday 7 Nov 2026, 8am in Sydney: Set for Life draws tonight.
    EXPECT_EQ(other_next_draws_text("Saturday Lotto", utc(2026, 11, 6, 21)),
              "Set for Life: Saturday 09:00 PM\n"
              "Weekday Windfall: Monday 09:00 PM\n"
              "Oz Lotto: Tuesday 09:00 PM\n"
              "Powerball: Thursday 09:00 PM");
    // Sunday 8 Nov, 10pm: Sunday's draw has passed and two games draw on Monday.
    EXPECT_EQ(other_next_draws_text("Powerball", utc(2026, 11, 8, 11)),
              "Weekday Windfall: Monday 09:00 PM\n"
              "Set for Life: Monday 09:00 PM\n"
              "Oz Lotto: Tuesday 09:00 PM\n"
              "Saturday Lotto: Saturday 09:00 PM");
}

struct WatchCase {
    const char* name;
    const char* newest_draw;  // the held draw's date, "" when none
    SysSeconds now;
    // The time of the latest fetch, or nullopt when none was tried.
    std::optional<SysSeconds> last_attempt;
    DrawWatchStatus::State state;
    SysSeconds next_check;
};

class DrawWatch : public ::testing::TestWithParam<WatchCase> {};

// Saturday Lotto's 4 Jul 2026 results are due at 11:00 UTC.
TEST_P(DrawWatch, FetchesWhenDueRetriesEveryFifteenMinutesAndStopsAfterADay) {
    const auto& row = GetParam();
    // The cases give dates both with and without a time part; the empty text stands for no held
    // draw.
    const auto held = draw_day_from_text(row.newest_draw);
    std::optional<TimePoint> attempt;
    if (row.last_attempt)
        attempt = *row.last_attempt;
    const DrawWatchStatus status = draw_watch_status("Saturday Lotto", held, row.now, attempt);
    EXPECT_EQ(status.state, row.state);
    EXPECT_EQ(status.next_check, row.next_check);
}

// A try at 11:00 puts the next check at 11:15, but by 13:00 that has passed and the check is now.
// The state stays Due during the wait, so callers need next_check as well. Exactly 24 hours after
// the due time a failed try leads to GaveUp. In the last row the try of 1 July came before the
// results of 4 July were due, so it does not count and a fetch is due at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawWatch,
    ::testing::Values(
        WatchCase{"held_waits_for_the_next_draw", "2026-07-04T00:00:00", utc(2026, 7, 4, 12), std::nullopt,
                  DrawWatchStatus::State::Waiting, utc(2026, 7, 11, 11)},
        WatchCase{"before_results_the_previous_draw_is_enough", "2026-06-27T00:00:00", utc(2026, 7, 4, 10),
                  std::nullopt, DrawWatchStatus::State::Waiting, utc(2026, 7, 4, 11)},
        WatchCase{"missing_at_due_time_fetches_now", "2026-06-27T00:00:00", utc(2026, 7, 4, 11), std::nullopt,
                  DrawWatchStatus::State::Due, utc(2026, 7, 4, 11)},
        WatchCase{"nothing_held_is_missing", "", utc(2026, 7, 4, 11), std::nullopt,
                  DrawWatchStatus::State::Due, utc(2026, 7, 4, 11)},
        WatchCase{"tried_five_minutes_ago_retries_at_fifteen", "2026-06-27", utc(2026, 7, 4, 11, 5),
                  utc(2026, 7, 4, 11, 0), DrawWatchStatus::State::Due, utc(2026, 7, 4, 11, 15)},
        WatchCase{"tried_long_ago_retries_now", "2026-06-27", utc(2026, 7, 4, 13), utc(2026, 7, 4, 11),
                  DrawWatchStatus::State::Due, utc(2026, 7, 4, 13)},
        WatchCase{"a_day_late_gives_up_until_the_next_draw", "2026-06-27", utc(2026, 7, 5, 11),
                  utc(2026, 7, 5, 10, 50), DrawWatchStatus::State::GaveUp, utc(2026, 7, 11, 11)},
        WatchCase{"days_late_without_a_try_fetches_now", "2026-06-27", utc(2026, 7, 7, 0), utc(2026, 7, 1, 0),
                  DrawWatchStatus::State::Due, utc(2026, 7, 7, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
