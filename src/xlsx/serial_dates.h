#pragma once

#include <cstdint>
#include <string_view>

namespace bv::xlsx {

// A calendar date and time as a cell holds it: no zone.
struct DateTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
    bool operator==(const DateTime&) const = default;
};

// Serial day numbers: the 1900 system counts from 1899-12-30 and keeps its phantom
// 1900-02-29 (serials below 60 are one day later than the plain count); the 1904
// system counts from 1904-01-01. Never through local time.
DateTime serial_to_datetime(double serial, bool date1904);
double datetime_to_serial(const DateTime& value, bool date1904);
// Midnight of whole serial `days`.
DateTime serial_day_to_datetime(std::int64_t days, bool date1904);

// One past the last serial of year 9999 in the 1900 system: larger serials are no dates.
inline constexpr std::int64_t LAST_SERIAL = 2958466;

// Whether a number format shows a date or time: the built-in date ids, or a custom code
// with date or time letters outside quotes, escapes and bracketed sections other than
// elapsed-time ones ([h], [mm], [ss]).
bool is_builtin_date_format(int format_id);
bool is_date_format_code(std::string_view code);

}  // namespace bv::xlsx
