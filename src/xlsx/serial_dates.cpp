/*
 * Converts between serial day numbers and calendar dates, and tells which number formats show a
 * date. The whole part of a serial counts days from the epoch of its date system and the fraction
 * is the time of day, handled as whole microseconds. In the 1900 system the two directions shift
 * the days before March 1900 by one in opposite senses, so a change to one needs the matching
 * change in the other.
 */
#include "xlsx/serial_dates.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/clock.h"
#include "common/text.h"

namespace bv::xlsx {

namespace {

constexpr std::int64_t MICROS_PER_DAY = 86'400'000'000LL;

// The first day of each date system, in days from 1970-01-01.
constexpr std::int64_t EPOCH_1900 = -25569;  // 1899-12-30
constexpr std::int64_t EPOCH_1904 = -24107;  // 1904-01-01

}  // namespace

DateTime serial_day_to_datetime(std::int64_t days, bool date1904) {
    // Serial 1 becomes 2 days after 1899-12-30, which is 1900-01-01, and serial 59 becomes
    // 1900-02-28. Serial 60 is not shifted and gives 1900-02-28 too; 61 gives 1900-03-01.
    if (!date1904 && days > 0 && days < 60)
        days += 1;
    DateTime out;
    civil_from_days((date1904 ? EPOCH_1904 : EPOCH_1900) + days, out.year, out.month, out.day);
    return out;
}

DateTime serial_to_datetime(double serial, bool date1904) {
    // Rounding down rather than towards zero keeps the time positive for negative serials: -0.25
    // is day -1 at 18:00.
    double whole = std::floor(serial);
    auto micros =
        static_cast<std::int64_t>(std::llround((serial - whole) * static_cast<double>(MICROS_PER_DAY)));
    auto days = static_cast<std::int64_t>(whole);
    // A fraction just below 1 can round to a full day, which would show as hour 24; it is carried
    // into the next day instead.
    if (micros >= MICROS_PER_DAY) {
        days += 1;
        micros -= MICROS_PER_DAY;
    }
    DateTime out = serial_day_to_datetime(days, date1904);
    out.hour = static_cast<int>(micros / 3'600'000'000LL);
    out.minute = static_cast<int>(micros / 60'000'000LL % 60);
    out.second = static_cast<int>(micros / 1'000'000LL % 60);
    out.microsecond = static_cast<int>(micros % 1'000'000LL);
    return out;
}

double datetime_to_serial(const DateTime& value, bool date1904) {
    std::int64_t days =
        days_from_civil(value.year, value.month, value.day) - (date1904 ? EPOCH_1904 : EPOCH_1900);
    // 1900-02-28 lies 60 days after the epoch and becomes 59, while 1900-03-01 stays 61, so no
    // date yields 60.
    if (!date1904 && days > 0 && days <= 60)
        days -= 1;
    std::int64_t micros =
        ((value.hour * 60LL + value.minute) * 60LL + value.second) * 1'000'000LL + value.microsecond;
    return static_cast<double>(days) + static_cast<double>(micros) / static_cast<double>(MICROS_PER_DAY);
}

bool is_builtin_date_format(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool is_date_format_code(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        switch (c) {
            case ';':
                return false;  // only the first section decides, as for positive numbers
            case '"': {
                auto close = code.find('"', i + 1);
                if (close == std::string_view::npos)
                    return false;
                i = close;
                break;
            }
            case '\\':
            // These three and the backslash take the next character as a literal, a width or a
            // fill, so a letter there says nothing about dates.
            case '_':
            case '*':
                ++i;
                break;
            case '[': {
                auto close = code.find(']', i + 1);
                if (close == std::string_view::npos)
                    return false;
                std::string inside = to_lower_ascii(code.substr(i + 1, close - i - 1));
                // True when the bracket holds one letter repeated, as in [hh]. A colour such as
                // [Red] fails this and is skipped whole, so its 'd' does not count.
                if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string::npos &&
                    (inside[0] == 'h' || inside[0] == 'm' || inside[0] == 's')) {
                    return true;
                }
                i = close;
                break;
            }
            default:
                // strchr also matches the terminating null of its list, hence the separate test
                // for '\0'.
                if (std::strchr("dmyhsDMYHS", c) != nullptr && c != '\0')
                    return true;
        }
    }
    return false;
}

}  // namespace bv::xlsx
