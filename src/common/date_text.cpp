#include "common/date_text.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "common/clock.h"
#include "common/text.h"

namespace bv {

namespace {

// Dates before the first lottery draw or past four-digit years are typing slips.
std::optional<CalendarDate> checked(int year, int month, int day) {
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return {};
    return CalendarDate{year, month, day};
}

// Digits only, of a length in [min_digits, max_digits].
std::optional<int> digits(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
    if (text.size() < min_digits || text.size() > max_digits)
        return {};
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return {};
    return value;
}

// d/m/yyyy, d-m-yyyy, yyyy/m/d or yyyy-m-d: the four-digit field says which end the year is.
std::optional<CalendarDate> numeric_date(std::string_view text) {
    const char separator = text.find('/') != std::string_view::npos ? '/' : '-';
    const std::vector<std::string> parts = split(text, separator);
    if (parts.size() != 3)
        return {};
    const bool year_first = parts[0].size() == 4;
    const auto year = digits(parts[year_first ? 0 : 2], 4, 4);
    const auto month = digits(parts[1], 1, 2);
    const auto day = digits(parts[year_first ? 2 : 0], 1, 2);
    if (!year || !month || !day)
        return {};
    return checked(*year, *month, *day);
}

// 1 to 12 for an English month name or its three-letter abbreviation, 0 otherwise.
int month_number(std::string_view word) {
    static const char* const month_names[] = {"january",   "february", "march",    "april",
                                              "may",       "june",     "july",     "august",
                                              "september", "october",  "november", "december"};
    std::string lower = to_lower_ascii(word);
    for (int i = 0; i < 12; ++i) {
        std::string_view name = month_names[i];
        if (lower == name || (lower.size() == 3 && name.substr(0, 3) == lower) ||
            (lower == "sept" && i == 8)) {
            return i + 1;
        }
    }
    return 0;
}

// Words of a text split at blanks, commas and full stops.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '.' || c == '\t') {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

std::optional<CalendarDate> day_month_year(std::string_view text) {
    std::vector<std::string> words = words_of(text);
    // A leading weekday name is only decoration.
    if (words.size() == 4 && !digits(words[0], 1, 9))
        words.erase(words.begin());
    if (words.size() != 3)
        return {};
    const auto day = digits(words[0], 1, 9);
    const int month = month_number(words[1]);
    const auto year = digits(words[2], 4, 4);
    if (!day || month == 0 || !year)
        return {};
    return checked(*year, month, *day);
}

}  // namespace

std::optional<CalendarDate> read_date_text(std::string_view text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty())
        return {};
    LocalDateTime when;
    if (parse_iso_datetime(trimmed, when))
        return checked(when.year, when.month, when.day);
    if (auto date = numeric_date(trimmed))
        return date;
    return day_month_year(trimmed);
}

std::string iso_date_text(const CalendarDate& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

}  // namespace bv
