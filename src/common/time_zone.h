#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

using SysSeconds = std::chrono::sys_seconds;
using LocalSeconds = std::chrono::local_seconds;

// The rule a zone follows after its last listed change: a POSIX TZ text such as
// "AEST-10AEDT,M10.1.0,M4.1.0/3" (standard offset, then the daylight offset and the
// "month.week.weekday/time" days on which daylight time starts and ends).
struct PosixZoneRule {
    std::chrono::seconds standard_offset{0};  // east of UTC
    bool has_daylight = false;
    std::chrono::seconds daylight_offset{0};
    struct Change {
        int month = 1, week = 1, weekday = 0;  // weekday 0 = Sunday; week 5 = the last
        std::chrono::seconds time{7200};       // local time of the change, in the old offset
    };
    Change start, end;

    std::chrono::seconds offset_at(SysSeconds when) const;
};

// Reads a POSIX TZ text with "Mm.w.d" change days; nullopt for anything else.
std::optional<PosixZoneRule> parse_posix_zone_rule(std::string_view text);

// One zone of the time-zone database: its offset from UTC at any instant, from the
// listed changes of its TZif file and, past the last one, the file's closing rule.
class TimeZone {
public:
    // Reads a TZif (version 2 or later) file's text; nullopt when it is not one or
    // lists more than it may.
    static std::optional<TimeZone> from_tzif(std::string_view bytes);
    // The zone from the system database ($TZDIR, else /usr/share/zoneinfo); nullopt when
    // it is missing or unreadable.
    static std::optional<TimeZone> load(std::string_view name);
    // A zone that only follows a rule, for a system without the database.
    static TimeZone from_rule(const PosixZoneRule& rule);

    std::chrono::seconds offset_at(SysSeconds when) const;
    LocalSeconds to_local(SysSeconds when) const {
        return LocalSeconds{(when + offset_at(when)).time_since_epoch()};
    }
    // The instant a wall-clock time names. A time skipped by a change to daylight time
    // is taken in the offset before the change (so it lands after the change); a time
    // that happens twice is its first occurrence.
    SysSeconds to_sys(LocalSeconds local) const;

private:
    struct Change {
        std::int64_t at;  // seconds since the epoch, UTC
        std::chrono::seconds offset;
    };
    std::vector<Change> changes_;
    std::chrono::seconds first_offset_{0};
    std::optional<PosixZoneRule> rule_;
};

}  // namespace bv
