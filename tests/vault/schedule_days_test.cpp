#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/schedule_days.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

using Days = std::vector<std::string>;
const Days WEEK = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const Days WORKING_WEEK = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

struct DrawDaysCase {
    const char* name;
    const char* schedule;
    Json day_list;
    Days expected;
};

class DrawDays : public ::testing::TestWithParam<DrawDaysCase> {};

TEST_P(DrawDays, AreTakenFromTheListElseFromTheSchedule) {
    const auto& row = GetParam();
    EXPECT_EQ(detail::normalize_draw_days(row.schedule, row.day_list), row.expected);
    bool list_has_a_day = false;
    for (const auto& entry : row.day_list)
        list_has_a_day |= entry.is_string();
    if (!list_has_a_day) {
        EXPECT_EQ(extract_schedule_days(row.schedule), row.expected) << "the shell's reading must agree";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DrawDays,
    ::testing::Values(
        DrawDaysCase{"days_named_in_the_text_come_monday_first",
                     "Draws on Wednesday and Monday nights",
                     Json::array(),
                     {"Monday", "Wednesday"}},
        DrawDaysCase{"the_operators_three_day_schedule",
                     "Draws every Monday, Wednesday and Friday",
                     Json::array(),
                     {"Monday", "Wednesday", "Friday"}},
        DrawDaysCase{"any_letter_case_counts", "SATURDAY night draw", Json::array(), {"Saturday"}},
        DrawDaysCase{
            "a_written_range_gives_only_its_ends", "Monday to Friday", Json::array(), {"Monday", "Friday"}},
        DrawDaysCase{"a_plural_day_is_not_the_day", "Drawn Mondays", Json::array(), {}},
        DrawDaysCase{"a_day_glued_to_letters_is_not_the_day", "Sundaysession", Json::array(), {}},
        DrawDaysCase{"weekday_means_monday_to_friday", "Drawn every weekday", Json::array(), WORKING_WEEK},
        DrawDaysCase{"weekdays_is_not_weekday", "Drawn weekdays", Json::array(), {}},
        DrawDaysCase{"daily_means_every_day", "Drawn daily at 9pm", Json::array(), WEEK},
        DrawDaysCase{"every_day_with_a_blank", "Drawn every day", Json::array(), WEEK},
        DrawDaysCase{"every_day_with_several_blanks", "Drawn EVERY \t day", Json::array(), WEEK},
        DrawDaysCase{"everyday_as_one_word", "Everyday draws", Json::array(), WEEK},
        DrawDaysCase{"every_other_word_is_not_every_day", "every dayfly", Json::array(), {}},
        DrawDaysCase{
            "a_day_name_wins_over_daily", "Daily, except the big Tuesday draw", Json::array(), {"Tuesday"}},
        DrawDaysCase{"an_empty_text_has_no_days", "   ", Json::array(), {}},
        DrawDaysCase{"the_list_wins_over_the_text_and_keeps_one_spelling",
                     "Saturday",
                     Json::array({"monday", "MONDAY", "Funday", " friday "}),
                     {"Monday", "Friday"}},
        DrawDaysCase{
            "the_list_keeps_its_own_order", "", Json::array({"Sunday", "Monday"}), {"Sunday", "Monday"}},
        DrawDaysCase{"a_list_without_day_names_falls_back_to_the_text",
                     "Thursday",
                     Json::array({"Funday", nullptr, 3}),
                     {"Thursday"}},
        DrawDaysCase{
            "a_list_that_is_no_list_falls_back_to_the_text", "Thursday", Json("Monday"), {"Thursday"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DrawWeekdayCase {
    const char* name;
    const char* display_name;
    const char* draw_date;
    const char* expected;
};

class DrawWeekday : public ::testing::TestWithParam<DrawWeekdayCase> {};

TEST_P(DrawWeekday, IsReadFromTheDisplayNameElseTheDate) {
    const auto& row = GetParam();
    LatestResult latest;
    latest.draw_number.number = 4500;
    latest.draw_date = row.draw_date;
    latest.draw_display_name = row.display_name;
    latest.main_numbers = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(detail::get_draw_weekday_name(latest), row.expected);
}

// 2025-03-01 was a Saturday, 2025-03-03 a Monday.
INSTANTIATE_TEST_SUITE_P(
    Rules, DrawWeekday,
    ::testing::Values(
        DrawWeekdayCase{"a_day_in_the_display_name_wins_over_the_date", "Saturday Lotto draw",
                        "2025-03-03T00:00:00", "Saturday"},
        DrawWeekdayCase{"several_days_named_take_the_first_of_the_week", "Sunday and Tuesday special", "",
                        "Tuesday"},
        DrawWeekdayCase{"a_day_inside_a_word_is_not_named", "Mondayish", "", ""},
        DrawWeekdayCase{"an_iso_date_and_time", "TattsLotto", "2025-03-01T00:00:00", "Saturday"},
        DrawWeekdayCase{"a_zulu_time_keeps_its_calendar_date", "", "2025-03-01T23:30:00Z", "Saturday"},
        DrawWeekdayCase{"an_offset_is_kept_not_converted", "", "2025-03-01T23:30:00-11:00", "Saturday"},
        DrawWeekdayCase{"an_iso_date_alone", "", " 2025-03-03 ", "Monday"},
        DrawWeekdayCase{"text_after_the_t_that_does_not_read", "", "2025-03-03Tlate", "Monday"},
        DrawWeekdayCase{"text_after_a_blank_that_does_not_read", "", "2025-03-03 evening", "Monday"},
        DrawWeekdayCase{"day_month_year_with_slashes", "", "01/03/2025", "Saturday"},
        DrawWeekdayCase{"day_month_year_with_single_digits", "", "3/3/2025", "Monday"},
        DrawWeekdayCase{"day_month_year_with_hyphens", "", "1-3-2025", "Saturday"},
        DrawWeekdayCase{"year_month_day_with_slashes", "", "2025/3/1", "Saturday"},
        DrawWeekdayCase{"year_month_day_with_short_fields", "", "2025-3-1", "Saturday"},
        DrawWeekdayCase{"only_the_first_ten_characters_count", "", "01/03/2025 at 8pm", "Saturday"},
        DrawWeekdayCase{"a_day_that_does_not_exist", "", "31/02/2025", ""},
        DrawWeekdayCase{"a_month_that_does_not_exist", "", "2025/13/01", ""},
        DrawWeekdayCase{"a_leap_day", "", "29/02/2024", "Thursday"},
        DrawWeekdayCase{"text_that_is_no_date", "", "next week", ""},
        DrawWeekdayCase{"no_date_and_no_day", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
