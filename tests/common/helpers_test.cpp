#include <gtest/gtest.h>

#include <set>

#include "common/clock.h"
#include "common/random.h"
#include "common/records.h"
#include "common/regex.h"
#include "common/text.h"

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

TEST(Regex, HonoursCaseInsensitiveAndDotAllFlags) {
    Regex plain("<title>(.*?)</title>");
    Regex flagged("<title>(.*?)</title>", Regex::CaseInsensitive | Regex::DotAll);
    std::string page = "<TITLE>Two\nlines</TITLE>";
    EXPECT_FALSE(plain.search(page));
    auto match = flagged.search(page);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(1), "Two\nlines");
}

TEST(Regex, FullMatchAnchorsEveryAlternative) {
    Regex pattern(R"(^\s*\d+(?:\s*,\s*\d+)*\s*$)");
    EXPECT_TRUE(pattern.full_match(" 1, 5 ,10 "));
    EXPECT_FALSE(pattern.full_match("1,5,"));
    Regex alternatives("a|ab");
    EXPECT_TRUE(alternatives.full_match("ab"));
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
