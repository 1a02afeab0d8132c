#include "common/clock.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace bv {

namespace {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

std::atomic<const Clock*>& installed_clock() {
    static std::atomic<const Clock*> clock{nullptr};
    return clock;
}

std::tm local_tm(TimePoint when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

int microseconds_of(TimePoint when) {
    auto since = when.time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count() % 1000000;
    if (micros < 0)
        micros += 1000000;
    return static_cast<int>(micros);
}

std::string format_tm(const std::tm& parts, const char* pattern) {
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, length);
}

bool read_digits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool read_offset(std::string_view text, std::size_t& pos, LocalDateTime& out) {
    if (pos == text.size())
        return true;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
        out.has_offset = true;
        out.offset_minutes = 0;
        return pos == text.size();
    }
    if (text[pos] != '+' && text[pos] != '-')
        return false;
    int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours = 0, minutes = 0;
    if (!read_digits(text, pos, 2, hours))
        return false;
    if (pos < text.size() && text[pos] == ':')
        ++pos;
    if (pos < text.size() && !read_digits(text, pos, 2, minutes))
        return false;
    out.has_offset = true;
    out.offset_minutes = sign * (hours * 60 + minutes);
    return pos == text.size() && hours < 24 && minutes < 60;
}

}  // namespace

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t days_from_civil(int year, int month, int day) {
    // Howard Hinnant's algorithm over 400-year eras.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

// Days from 1970-01-01 that the short form below takes: years -32,800 to about 2.9 million.
constexpr std::int64_t SHORT_FORM_FIRST_DAY = -12'699'422;
constexpr std::int64_t SHORT_FORM_LAST_DAY = 1'061'042'400;
constexpr std::uint32_t SHORT_FORM_ERAS = 82;
constexpr std::uint32_t SHORT_FORM_SHIFT = 719'468 + 146'097 * SHORT_FORM_ERAS;

// Neri and Schneider's Euclidean affine form: the days are shifted by 82 eras so that all
// arithmetic is unsigned 32-bit, with divisions by constants that compile to multiplies. A
// workbook read converts a date per row.
void civil_from_days_short(std::int64_t days, int& year, int& month, int& day) {
    const std::uint32_t n = static_cast<std::uint32_t>(days + SHORT_FORM_SHIFT);
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146'097;
    const std::uint32_t day_of_century = n1 % 146'097 / 4;
    const std::uint64_t p2 = std::uint64_t{2'939'745} * (4 * day_of_century + 3);
    const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
    const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2'939'745 / 4;
    const std::uint32_t n3 = 2'141 * day_of_year + 197'913;
    const std::uint32_t january_or_february = day_of_year >= 306 ? 1 : 0;
    year = static_cast<int>(static_cast<std::int64_t>(100 * century + year_of_century) -
                            400 * std::int64_t{SHORT_FORM_ERAS} + january_or_february);
    month = static_cast<int>(n3 / 65'536 - 12 * january_or_february);
    day = static_cast<int>(n3 % 65'536 / 2'141 + 1);
}

}  // namespace

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    if (days >= SHORT_FORM_FIRST_DAY && days <= SHORT_FORM_LAST_DAY) {
        civil_from_days_short(days, year, month, day);
        return;
    }
    // Howard Hinnant's inverse over 400-year eras, for any other day.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const char* month_abbreviation(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[month - 1];
}

const char* weekday_abbreviation(int weekday) {
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names[weekday];
}

const Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

void set_clock(const Clock* clock) {
    installed_clock().store(clock);
}

TimePoint now() {
    const Clock* clock = installed_clock().load();
    return clock ? clock->now() : system_clock().now();
}

std::string local_iso_timestamp(TimePoint when) {
    return format_tm(local_tm(when), "%Y-%m-%dT%H:%M:%S");
}

std::string local_iso_timestamp() {
    return local_iso_timestamp(now());
}

std::string run_log_timestamp(TimePoint when) {
    std::string text = format_tm(local_tm(when), "%Y-%m-%d %H:%M:%S");
    int micros = microseconds_of(when);
    if (micros != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06d", micros);
        text += fraction;
    }
    return text;
}

std::string file_stamp(TimePoint when) {
    return format_tm(local_tm(when), "%Y%m%d-%H%M%S");
}

int LocalDateTime::weekday() const {
    // 1970-01-01 was a Thursday.
    std::int64_t monday_based = (days_from_civil(year, month, day) + 3) % 7;
    if (monday_based < 0)
        monday_based += 7;
    return static_cast<int>(monday_based);
}

bool parse_iso_datetime(std::string_view text, LocalDateTime& out) {
    LocalDateTime value;
    std::size_t pos = 0;
    if (!read_digits(text, pos, 4, value.year) || !expect(text, pos, '-') ||
        !read_digits(text, pos, 2, value.month) || !expect(text, pos, '-') ||
        !read_digits(text, pos, 2, value.day)) {
        return false;
    }
    if (value.month < 1 || value.month > 12 || value.day < 1 ||
        value.day > days_in_month(value.year, value.month)) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        if (!read_digits(text, pos, 2, value.hour) || !expect(text, pos, ':') ||
            !read_digits(text, pos, 2, value.minute)) {
            return false;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!read_digits(text, pos, 2, value.second))
                return false;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                std::size_t start = pos;
                int micros = 0;
                int digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    if (digits < 6) {
                        micros = micros * 10 + (text[pos] - '0');
                        ++digits;
                    }
                    ++pos;
                }
                if (pos == start)
                    return false;
                while (digits < 6) {
                    micros *= 10;
                    ++digits;
                }
                value.microsecond = micros;
            }
        }
        if (value.hour > 23 || value.minute > 59 || value.second > 59)
            return false;
    }
    if (!read_offset(text, pos, value))
        return false;
    out = value;
    return true;
}

LocalDateTime to_local(TimePoint when) {
    std::tm parts = local_tm(when);
    LocalDateTime value;
    value.year = parts.tm_year + 1900;
    value.month = parts.tm_mon + 1;
    value.day = parts.tm_mday;
    value.hour = parts.tm_hour;
    value.minute = parts.tm_min;
    value.second = parts.tm_sec;
    value.microsecond = microseconds_of(when);
    return value;
}

std::string format_iso(const LocalDateTime& value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day,
                  value.hour, value.minute, value.second);
    return buffer;
}

}  // namespace bv
