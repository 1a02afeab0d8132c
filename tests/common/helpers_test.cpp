#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/clock.h"
#include "common/random.h"
#include "common/records.h"
#include "common/regex.h"
#include "common/service_environment.h"
#include "common/text.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

struct RealCase {
    const char* name;
    double value;
    const char* text;
};

class ShortestReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(ShortestReal, WritesTheShortestRoundTripFormWithAPoint) {
    EXPECT_EQ(format_real_shortest(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShortestReal,
    ::testing::Values(RealCase{"whole", 10.0, "10.0"}, RealCase{"price", 1.2, "1.2"},
                      RealCase{"negative_half", -0.5, "-0.5"}, RealCase{"small", 0.0001, "0.0001"},
                      RealCase{"smaller_goes_scientific", 0.00001, "1e-05"},
                      RealCase{"large_goes_scientific", 1e16, "1e+16"},
                      RealCase{"just_below_scientific", 1234567890123456.0, "1234567890123456.0"},
                      RealCase{"zero", 0.0, "0.0"}, RealCase{"third", 1.0 / 3.0, "0.3333333333333333"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DrawNumberCase {
    const char* name;
    const char* stored;
    std::optional<long long> value;
    const char* text;
    const char* rewritten;
};

class StoredDrawNumber : public ::testing::TestWithParam<DrawNumberCase> {};

TEST_P(StoredDrawNumber, ReadsWholeNumbersAndDigitTextsOnlyAndKeepsItsKind) {
    const auto& row = GetParam();
    const DrawNumber number = draw_number_from_json(Json::parse(row.stored));
    EXPECT_EQ(number.value(), row.value);
    EXPECT_EQ(draw_number_text(number), row.text);
    EXPECT_EQ(to_json(number).dump(), row.rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredDrawNumber,
    ::testing::Values(
        DrawNumberCase{"a_whole_number", "4093", 4093, "4093", "4093"},
        DrawNumberCase{"a_real_without_a_fraction_is_that_number", "1580.0", 1580, "1580", "1580"},
        DrawNumberCase{"a_text_of_digits_stays_text", R"("1474")", 1474, "1474", R"("1474")"},
        DrawNumberCase{"a_text_with_letters", R"("14a")", std::nullopt, "14a", R"("14a")"},
        DrawNumberCase{"an_empty_text_is_absent", R"("")", std::nullopt, "", "null"},
        DrawNumberCase{"null_is_absent", "null", std::nullopt, "", "null"},
        DrawNumberCase{"a_real_with_a_fraction_is_no_number", "12.5", std::nullopt, "12.5", R"("12.5")"},
        DrawNumberCase{"a_list_is_no_number", "[]", std::nullopt, "[]", R"("[]")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Regex, HonoursCaseInsensitiveAndDotAllFlags) {
    Regex plain("<title>(.*?)</title>");
    Regex flagged("<title>(.*?)</title>", Regex::CaseInsensitive | Regex::DotAll);
    std::string page = "<TITLE>Two\nlines</TITLE>";
    EXPECT_FALSE(plain.search(page));
    auto match = flagged.search(page);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(1), "Two\nlines");
}

TEST(Regex, FindAllAndReplaceAllWalkNonOverlappingMatches) {
    Regex tag("<[^>]+>");
    EXPECT_EQ(tag.replace_all("<p>a<b>b</b></p>", " "), " a b  ");
    EXPECT_EQ(Regex("x*").find_all("axx").size(), 3u);
}

TEST(Regex, InvalidUtf8AndRunawayPatternsNeverHang) {
    Regex word(R"(\bpowerball\b)", Regex::CaseInsensitive);
    EXPECT_TRUE(word.contains(std::string("\xff\xfe Powerball \xc3")));
    Regex catastrophic("(a+)+$");
    EXPECT_FALSE(catastrophic.search(std::string(40, 'a') + "!"));
}

TEST(Regex, EscapeMakesALiteralPattern) {
    Regex pattern(Regex::escape("current.Local(DateTime)") + R"(\s*=\s*'([^']+)')", Regex::CaseInsensitive);
    auto match = pattern.search("var CURRENT.LOCAL(DATETIME) = '2026-01-01';");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(1), "2026-01-01");
}

TEST(Clock, ParsesIsoDatesWithAndWithoutTimesAndOffsets) {
    LocalDateTime value;
    ASSERT_TRUE(parse_iso_datetime("2024-01-06", value));
    EXPECT_EQ(format_iso(value), "2024-01-06T00:00:00");
    EXPECT_EQ(value.weekday(), 5);  // Saturday
    ASSERT_TRUE(parse_iso_datetime("2024-01-06T19:30:05.25+11:00", value));
    EXPECT_EQ(value.hour, 19);
    EXPECT_EQ(value.microsecond, 250000);
    EXPECT_TRUE(value.has_offset);
    EXPECT_EQ(value.offset_minutes, 660);
    EXPECT_FALSE(parse_iso_datetime("2024-02-30", value));
    EXPECT_FALSE(parse_iso_datetime("06/01/2024", value));
    EXPECT_FALSE(parse_iso_datetime("2024-01-06T25:00", value));
}

TEST(Clock, RunLogTimestampsDropAZeroFraction) {
    auto when = std::chrono::system_clock::from_time_t(1700000000);
    auto text = run_log_timestamp(when);
    EXPECT_EQ(text.size(), 19u);
    EXPECT_EQ(run_log_timestamp(when + std::chrono::microseconds(250000)), text + ".250000");
    EXPECT_EQ(local_iso_timestamp(when).substr(10, 1), "T");
}

struct CivilCase {
    const char* name;
    int year, month, day;
    std::int64_t days;  // since 1970-01-01
    int weekday;        // 0 = Monday
};

class CivilDays : public ::testing::TestWithParam<CivilCase> {};

TEST_P(CivilDays, CountFromTheEpochBothWaysAndGiveTheWeekday) {
    const CivilCase& c = GetParam();
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days);
    int year = 0, month = 0, day = 0;
    civil_from_days(c.days, year, month, day);
    EXPECT_EQ(std::tie(year, month, day), std::tie(c.year, c.month, c.day));
    EXPECT_EQ((LocalDateTime{.year = c.year, .month = c.month, .day = c.day}.weekday()), c.weekday);
}

// Both ways agree over the whole calendar the standard types hold, at its edges and day
// by day across the years any workbook or draw can carry.
TEST(CivilDays, TurnBackIntoTheSameDayAcrossTheWholeCalendar) {
    const std::int64_t first = days_from_civil(-32767, 1, 1), last = days_from_civil(32767, 12, 31);
    std::vector<std::int64_t> days{first, first + 1, last - 1, last, 0, -1, 60, -719'468, -719'469};
    for (std::int64_t d = first; d <= last; d += 99'991)
        days.push_back(d);
    for (std::int64_t d = -800'000; d <= 3'000'000; ++d)
        days.push_back(d);
    for (std::int64_t d : days) {
        int year = 0, month = 0, day = 0;
        civil_from_days(d, year, month, day);
        ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month)) << d;
        ASSERT_EQ(days_from_civil(year, month, day), d) << year << "-" << month << "-" << day;
    }
    int year = 0, month = 0, day = 0;
    civil_from_days(first, year, month, day);
    EXPECT_EQ(std::tie(year, month, day), std::make_tuple(-32767, 1, 1));
    civil_from_days(last, year, month, day);
    EXPECT_EQ(std::tie(year, month, day), std::make_tuple(32767, 12, 31));
}

INSTANTIATE_TEST_SUITE_P(Dates, CivilDays,
                         ::testing::Values(CivilCase{"epoch", 1970, 1, 1, 0, 3},
                                           CivilCase{"day_before_epoch", 1969, 12, 31, -1, 2},
                                           CivilCase{"spreadsheet_zero", 1899, 12, 30, -25569, 5},
                                           CivilCase{"century_leap_day", 2000, 2, 29, 11016, 1},
                                           CivilCase{"first_day_after_a_leap_february", 2024, 3, 1, 19783, 4},
                                           CivilCase{"proleptic_leap_day", 1600, 2, 29, -135081, 1},
                                           CivilCase{"before_year_zero", -1, 12, 31, -719529, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimeoutCase {
    const char* name;
    std::optional<std::string> text;
    std::optional<long long> milliseconds;
};

class ServiceTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(ServiceTimeout, IsTakenOnlyAsAPositiveWholeNumberOfMilliseconds) {
    test::ScopedEnv timeout("BALLVANE_HTTP_TIMEOUT_MS", GetParam().text);
    auto read = service_environment().http_timeout;
    ASSERT_EQ(read.has_value(), GetParam().milliseconds.has_value());
    EXPECT_EQ(read.value_or(std::chrono::milliseconds(-1)).count(), GetParam().milliseconds.value_or(-1));
}

INSTANTIATE_TEST_SUITE_P(Texts, ServiceTimeout,
                         ::testing::Values(TimeoutCase{"whole", "250", 250},
                                           TimeoutCase{"unset", std::nullopt, std::nullopt},
                                           TimeoutCase{"empty", "", std::nullopt},
                                           TimeoutCase{"zero", "0", std::nullopt},
                                           TimeoutCase{"negative", "-5", std::nullopt},
                                           TimeoutCase{"with_unit", "250ms", std::nullopt},
                                           TimeoutCase{"fraction", "2.5", std::nullopt},
                                           TimeoutCase{"padded", " 250", std::nullopt},
                                           TimeoutCase{"too_large", "99999999999999999999", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceEnvironment, KeepsTheAddressesAsWrittenAndLeavesEmptyOnesOut) {
    test::ScopedEnv site("BALLVANE_SITE_URL", "http://127.0.0.1:8080/");
    test::ScopedEnv api("BALLVANE_RESULTS_API_URL", "");
    test::ScopedEnv url("BALLVANE_UPDATE_URL", " https://feeds.example/feed.json ");
    test::ScopedEnv file("BALLVANE_UPDATE_FILE", std::nullopt);
    const ServiceEnvironment environment = service_environment();
    EXPECT_EQ(environment.site_url, "http://127.0.0.1:8080/");
    EXPECT_EQ(environment.results_api_url, std::nullopt);
    EXPECT_EQ(environment.update_url, " https://feeds.example/feed.json ");
    EXPECT_EQ(environment.update_file, std::nullopt);
}

TEST(RecordIds, AreTwelveLowercaseHexDigitsAndDistinct) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        auto id = new_record_id();
        ASSERT_EQ(id.size(), 12u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200u);
}

TEST(Text, Utf8LengthCountsCodePoints) {
    EXPECT_EQ(utf8_length("abcdef"), 6u);
    EXPECT_EQ(utf8_length("\xc3\xa9t\xc3\xa9"), 3u);
    EXPECT_EQ(utf8_length("\xf0\x9f\x8e\xb2"), 1u);
}

TEST(Records, RunResultJsonKeepsTheFieldOrder) {
    RunResult result{"Game 1 BEST", "Game", {1, 2}, "Supp", {7}, 40};
    EXPECT_EQ(
        to_json(result).dump(),
        R"({"title":"Game 1 BEST","type":"Game","numbers":[1,2],"bonus_label":"Supp","bonus_numbers":[7],"score":40})");
}

}  // namespace
}  // namespace bv
