/*
 * Feeds texts to read_date_text and compares each result with the expected calendar date, or with
 * no date where the text must be refused. A last test checks the way back, from a date to its ISO
 * text.
 */
#include "common/date_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bv {
namespace {

// An empty optional as the date means that the text must be refused.
struct DateCase {
    const char* text;
    std::optional<CalendarDate> date;
};

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, ReadsEveryLayoutOnceAndRefusesTheRest) {
    const auto& [text, date] = GetParam();
    EXPECT_EQ(read_date_text(text), date) << text;
}

// The day comes first, so "6/1/2024" is 6 January, and "6/13/2024" is refused because there is no
// month 13; the fields are not swapped to make it fit. 29 February is read for 2024, a leap year,
// and refused for 2023.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DateText,
    ::testing::Values(
        // ISO: the date as written, whatever the time and offset.
        DateCase{"2024-01-06", CalendarDate{2024, 1, 6}},
        DateCase{" 2024-01-06T23:30:00+11:00 ", CalendarDate{2024, 1, 6}},
        DateCase{"2024-01-06 19:30:00.250Z", CalendarDate{2024, 1, 6}},
        // Numeric layouts: the four-digit field is the year, day before month otherwise.
        DateCase{"6/1/2024", CalendarDate{2024, 1, 6}}, DateCase{"06-01-2024", CalendarDate{2024, 1, 6}},
        DateCase{"2024/1/6", CalendarDate{2024, 1, 6}}, DateCase{"2024-1-6", CalendarDate{2024, 1, 6}},
        DateCase{"29/02/2024", CalendarDate{2024, 2, 29}},
        // Words, with or without a weekday.
        DateCase{"Sat, 6 Jan 2024", CalendarDate{2024, 1, 6}},
        DateCase{"23 June, 2026", CalendarDate{2026, 6, 23}},
        DateCase{"1 Sept 2025", CalendarDate{2025, 9, 1}},
        // Impossible dates, slips and other text.
        DateCase{"29/02/2023", std::nullopt}, DateCase{"2024-02-30", std::nullopt},
        DateCase{"31/4/2024", std::nullopt}, DateCase{"6/13/2024", std::nullopt},
        DateCase{"6/1/24", std::nullopt}, DateCase{"006/1/2024", std::nullopt},
        DateCase{"6/1/2024/1", std::nullopt}, DateCase{"6/-1/2024", std::nullopt},
        DateCase{"6 Jan 24", std::nullopt}, DateCase{"6 Janvier 2024", std::nullopt},
        DateCase{"Sat, 6 Jan 2024 extra", std::nullopt}, DateCase{"1 Jan 1899", std::nullopt},
        DateCase{"", std::nullopt}, DateCase{"   ", std::nullopt}, DateCase{"tomorrow", std::nullopt}));

// Padding to two digits keeps the text at a fixed width, so sorting such texts also sorts the
// dates.
TEST(DateText, IsoTextHasTwoDigitMonthAndDay) {
    EXPECT_EQ(iso_date_text({2024, 1, 6}), "2024-01-06");
    EXPECT_EQ(iso_date_text({1999, 12, 31}), "1999-12-31");
}

}  // namespace
}  // namespace bv
