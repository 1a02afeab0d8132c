#include "common/time_zone.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/errors.h"

namespace bv {

namespace {

using std::chrono::seconds;

// Far more than any zone lists (Sydney has about 150 changes); a file claiming more is refused.
constexpr std::uint32_t MAX_TZIF_COUNT = 4096;
constexpr std::size_t MAX_TZIF_BYTES = 1u << 20;
constexpr std::size_t TZIF_HEADER_BYTES = 44;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

std::uint32_t read_u32(std::string_view bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

std::int64_t read_i64(std::string_view bytes, std::size_t pos) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return static_cast<std::int64_t>(value);
}

std::int32_t read_i32(std::string_view bytes, std::size_t pos) {
    return static_cast<std::int32_t>(read_u32(bytes, pos));
}

struct TzifCounts {
    std::uint32_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;

    std::size_t data_bytes(std::size_t time_size) const {
        return time * time_size + time + type * 6 + chars + leap * (time_size + 4) + isstd + isut;
    }
};

std::optional<TzifCounts> read_header(std::string_view bytes, std::size_t pos) {
    if (bytes.size() < pos + TZIF_HEADER_BYTES || bytes.substr(pos, 4) != "TZif")
        return std::nullopt;
    TzifCounts counts;
    std::uint32_t* fields[] = {&counts.isut, &counts.isstd, &counts.leap,
                               &counts.time, &counts.type,  &counts.chars};
    for (std::size_t i = 0; i < 6; ++i) {
        *fields[i] = read_u32(bytes, pos + 20 + 4 * i);
        if (*fields[i] > MAX_TZIF_COUNT)
            return std::nullopt;
    }
    if (counts.type == 0)
        return std::nullopt;
    return counts;
}

// ---- POSIX TZ texts

bool read_name(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    if (pos < text.size() && text[pos] == '<') {
        const auto close = text.find('>', pos);
        if (close == std::string_view::npos)
            return false;
        pos = close + 1;
        return close - start > 3;
    }
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos - start >= 3;
}

bool read_number(std::string_view text, std::size_t& pos, int max, int& out) {
    const std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 3)
        value = value * 10 + (text[pos++] - '0');
    if (pos == start || value > max)
        return false;
    out = value;
    return true;
}

// "[+-]hh[:mm[:ss]]" as seconds, with the sign as written.
bool read_clock(std::string_view text, std::size_t& pos, int max_hours, seconds& out) {
    int sign = 1;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        sign = text[pos++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0, secs = 0;
    if (!read_number(text, pos, max_hours, hours))
        return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!read_number(text, pos, 59, minutes))
            return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!read_number(text, pos, 59, secs))
                return false;
        }
    }
    out = seconds{sign * (hours * 3600 + minutes * 60 + secs)};
    return true;
}

bool read_change(std::string_view text, std::size_t& pos, PosixZoneRule::Change& out) {
    if (pos >= text.size() || text[pos] != 'M')
        return false;
    ++pos;
    if (!read_number(text, pos, 12, out.month) || out.month < 1 || pos >= text.size() || text[pos++] != '.')
        return false;
    if (!read_number(text, pos, 5, out.week) || out.week < 1 || pos >= text.size() || text[pos++] != '.')
        return false;
    if (!read_number(text, pos, 6, out.weekday))
        return false;
    out.time = seconds{7200};
    if (pos < text.size() && text[pos] == '/') {
        ++pos;
        return read_clock(text, pos, 167, out.time);
    }
    return true;
}

// Days since the epoch of the rule's day in that year.
std::int64_t change_day(int year, const PosixZoneRule::Change& change) {
    const std::int64_t first = days_from_civil(year, change.month, 1);
    const int first_weekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 0 = Sunday
    int day = 1 + (change.weekday - first_weekday + 7) % 7 + (change.week - 1) * 7;
    while (day > days_in_month(year, change.month))
        day -= 7;
    return first + day - 1;
}

std::int64_t change_instant(int year, const PosixZoneRule::Change& change, seconds offset_before) {
    return change_day(year, change) * SECONDS_PER_DAY + change.time.count() - offset_before.count();
}

int civil_year(std::int64_t epoch_seconds) {
    std::int64_t days = epoch_seconds / SECONDS_PER_DAY;
    if (epoch_seconds % SECONDS_PER_DAY < 0)
        --days;
    int year = 0, month = 0, day = 0;
    civil_from_days(days, year, month, day);
    return year;
}

}  // namespace

seconds PosixZoneRule::offset_at(SysSeconds when) const {
    if (!has_daylight)
        return standard_offset;
    const std::int64_t at = when.time_since_epoch().count();
    const int year = civil_year(at + standard_offset.count());
    const std::int64_t starts = change_instant(year, start, standard_offset);
    const std::int64_t ends = change_instant(year, end, daylight_offset);
    // South of the equator daylight time spans the new year: it ends before it starts.
    const bool daylight = starts < ends ? (at >= starts && at < ends) : (at >= starts || at < ends);
    return daylight ? daylight_offset : standard_offset;
}

std::optional<PosixZoneRule> parse_posix_zone_rule(std::string_view text) {
    PosixZoneRule rule;
    std::size_t pos = 0;
    seconds west{0};
    if (!read_name(text, pos) || !read_clock(text, pos, 24, west))
        return std::nullopt;
    rule.standard_offset = -west;
    if (pos == text.size())
        return rule;
    if (!read_name(text, pos))
        return std::nullopt;
    rule.has_daylight = true;
    rule.daylight_offset = rule.standard_offset + seconds{3600};
    if (pos < text.size() && text[pos] != ',') {
        if (!read_clock(text, pos, 24, west))
            return std::nullopt;
        rule.daylight_offset = -west;
    }
    if (pos >= text.size() || text[pos++] != ',' || !read_change(text, pos, rule.start))
        return std::nullopt;
    if (pos >= text.size() || text[pos++] != ',' || !read_change(text, pos, rule.end))
        return std::nullopt;
    if (pos != text.size())
        return std::nullopt;
    return rule;
}

std::optional<TimeZone> TimeZone::from_tzif(std::string_view bytes) {
    const auto v1 = read_header(bytes, 0);
    if (!v1 || bytes[4] < '2')
        return std::nullopt;
    const std::size_t second = TZIF_HEADER_BYTES + v1->data_bytes(4);
    const auto counts = read_header(bytes, second);
    if (!counts)
        return std::nullopt;
    const std::size_t data = second + TZIF_HEADER_BYTES;
    if (bytes.size() < data + counts->data_bytes(8))
        return std::nullopt;
    const std::size_t indices = data + counts->time * 8;
    const std::size_t types = indices + counts->time;
    auto type_offset = [&](std::size_t type) { return seconds{read_i32(bytes, types + type * 6)}; };

    TimeZone zone;
    zone.first_offset_ = type_offset(0);
    for (std::uint32_t i = 0; i < counts->time; ++i) {
        const auto type = static_cast<unsigned char>(bytes[indices + i]);
        const std::int64_t at = read_i64(bytes, data + i * 8);
        if (type >= counts->type || (!zone.changes_.empty() && at <= zone.changes_.back().at))
            return std::nullopt;
        zone.changes_.push_back({at, type_offset(type)});
    }
    const std::size_t footer = data + counts->data_bytes(8);
    if (footer < bytes.size() && bytes[footer] == '\n') {
        const auto end = bytes.find('\n', footer + 1);
        if (end != std::string_view::npos && end > footer + 1)
            zone.rule_ = parse_posix_zone_rule(bytes.substr(footer + 1, end - footer - 1));
    }
    return zone;
}

std::optional<TimeZone> TimeZone::load(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos)
        return std::nullopt;
    const char* dir = std::getenv("TZDIR");
    const std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
    try {
        return from_tzif(read_file_bytes(base / std::string(name), MAX_TZIF_BYTES));
    } catch (const Error&) {
        return std::nullopt;
    }
}

TimeZone TimeZone::from_rule(const PosixZoneRule& rule) {
    TimeZone zone;
    zone.first_offset_ = rule.standard_offset;
    zone.rule_ = rule;
    return zone;
}

seconds TimeZone::offset_at(SysSeconds when) const {
    const std::int64_t at = when.time_since_epoch().count();
    if (rule_ && (changes_.empty() || at >= changes_.back().at))
        return rule_->offset_at(when);
    const auto after =
        std::upper_bound(changes_.begin(), changes_.end(), at,
                         [](std::int64_t value, const Change& change) { return value < change.at; });
    return after == changes_.begin() ? first_offset_ : std::prev(after)->offset;
}

SysSeconds TimeZone::to_sys(LocalSeconds local) const {
    // Zone changes lie months apart, so the offsets a day either side are the only two
    // this wall-clock time can be in.
    const SysSeconds as_utc{local.time_since_epoch()};
    const seconds before = offset_at(as_utc - seconds{SECONDS_PER_DAY});
    const seconds after = offset_at(as_utc + seconds{SECONDS_PER_DAY});
    const SysSeconds in_before = as_utc - before;
    const SysSeconds in_after = as_utc - after;
    const bool before_holds = offset_at(in_before) == before;
    const bool after_holds = offset_at(in_after) == after;
    if (before_holds && after_holds)
        return std::min(in_before, in_after);
    if (after_holds)
        return in_after;
    return in_before;
}

}  // namespace bv
