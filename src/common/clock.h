#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace bv {

using TimePoint = std::chrono::system_clock::time_point;

// The one source of "now" for the core, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

const Clock& system_clock();
// Installs a clock for the whole process (tests); nullptr restores the system clock.
void set_clock(const Clock* clock);
TimePoint now();

// Local time "YYYY-mm-ddTHH:MM:SS", the stored timestamp form.
std::string local_iso_timestamp(TimePoint when);
std::string local_iso_timestamp();
// Local time "YYYY-mm-dd HH:MM:SS.ffffff" (fraction left out when zero), the run-log form.
std::string run_log_timestamp(TimePoint when);
// Local time "YYYYmmdd-HHMMSS", used in file names.
std::string file_stamp(TimePoint when);

// A calendar date-time without zone, as ISO texts hold it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
    // Minutes east of UTC when the text carried an offset.
    bool has_offset = false;
    int offset_minutes = 0;
    int weekday() const;  // 0 = Monday
    bool operator==(const LocalDateTime&) const = default;
    auto operator<=>(const LocalDateTime&) const = default;
};

// Calendar basics: days of a month (month 1 to 12) and English three-letter names,
// written the same whatever the locale.
int days_in_month(int year, int month);
// Days since 1970-01-01 of a proleptic Gregorian date, and back, for the years -32,767 to
// 32,767 that the standard calendar types hold.
std::int64_t days_from_civil(int year, int month, int day);
void civil_from_days(std::int64_t days, int& year, int& month, int& day);
const char* month_abbreviation(int month);      // 1 = "Jan"
const char* weekday_abbreviation(int weekday);  // 0 = "Mon"

// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.ffffff]]" (blank or T between) with an
// optional "Z"/"+HH:MM" suffix. False when the text is not such a date.
bool parse_iso_datetime(std::string_view text, LocalDateTime& out);
LocalDateTime to_local(TimePoint when);
// "YYYY-mm-ddTHH:MM:SS" of a calendar value.
std::string format_iso(const LocalDateTime& value);

}  // namespace bv
