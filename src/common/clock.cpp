#include "common/clock.h"

#include <atomic>
#include <chrono>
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
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year} /
                                   std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::int64_t days_from_civil(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    return sys_days{date}.time_since_epoch().count();
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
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
    const std::chrono::weekday day_of_week{
        std::chrono::sys_days{std::chrono::days{days_from_civil(year, month, day)}}};
    return static_cast<int>(day_of_week.iso_encoding()) - 1;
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
