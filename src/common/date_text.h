#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv {

struct CalendarDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// The calendar date of a stored or typed date text, whatever layout it came in: ISO dates
// and date-times (any offset, the date as written), the numeric layouts d/m/yyyy, d-m-yyyy,
// yyyy/m/d and yyyy-m-d (day and month of one or two digits), and day-month-year texts with
// English month names, with or without a weekday in front ("Sat, 6 Jan 2024", "23 June,
// 2026"). Blanks around the text are ignored. Nullopt for anything else or an impossible
// date.
std::optional<CalendarDate> read_date_text(std::string_view text);

// "yyyy-mm-dd".
std::string iso_date_text(const CalendarDate& date);

}  // namespace bv
