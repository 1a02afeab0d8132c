#include <gtest/gtest.h>

#include <string>

#include "common/regex.h"
#include "official/html_text.h"
#include "official/page_extraction.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

std::string fixture(const std::string& name) {
    return test::read_text_file(test::fixture_path("official/" + name));
}

std::string json_ld(const std::string& json) {
    return "<script type=\"application/ld+json\">" + json + "</script>";
}

TEST(OfferDetails, ComeFromTheFirstObjectWithAnOfferObject) {
    EXPECT_EQ(detail::extract_offer_details(fixture("powerball_play.html")),
              (OfferDetails{"Powerball", "Standard", "1.2", ""}));
}

TEST(OfferDetails, AFirstObjectWithoutOffersDecidesAlone) {
    std::string page = json_ld("{\"name\": \" Lotto \"}") +
                       json_ld("{\"name\": \"Later\", \"offers\": {\"name\": \"Std\", \"price\": 1}}");
    EXPECT_EQ(detail::extract_offer_details(page), (OfferDetails{"Lotto", "", "", ""}));
}

TEST(OfferDetails, RawLineBreaksInsideStringsAreRemovedBeforeParsing) {
    EXPECT_EQ(detail::extract_offer_details(fixture("json_ld_raw_line_breaks.html")),
              (OfferDetails{"Set forLife", "Standardentry", "10.0", "AUD"}));
}

TEST(OfferDetails, ValuesOfUnexpectedKindsArePassedOverOrReadAsEmpty) {
    // Lists, strings and offer lists are passed over; a name or currency that is no text reads as empty.
    EXPECT_EQ(detail::extract_offer_details(fixture("json_ld_wrong_types.html")),
              (OfferDetails{"", "", "", ""}));
    EXPECT_EQ(detail::extract_offer_details("<html></html>"), OfferDetails{});
}

TEST(OfferDetails, AnEmptyTextOfferCountsAsNoOfferAndDecides) {
    std::string page = json_ld("{\"name\": \"Lotto\", \"offers\": \"\"}") +
                       json_ld("{\"name\": \"Later\", \"offers\": {\"name\": \"Std\", \"price\": 1}}");
    EXPECT_EQ(detail::extract_offer_details(page), (OfferDetails{"Lotto", "", "", ""}));
}

// A block nested past the limit is skipped like any invalid block; it once crashed both programs.
TEST(OfferDetails, ADeeplyNestedBlockIsSkippedAndTheNextOneDecides) {
    std::string deep = std::string(150000, '[') + std::string(150000, ']');
    std::string page = json_ld("{\"a\": " + deep + ", \"b\": 1}") +
                       json_ld("{\"name\": \"Powerball\", \"offers\": {\"name\": \"Std\", \"price\": 1.2}}");
    EXPECT_EQ(detail::extract_offer_details(page), (OfferDetails{"Powerball", "Std", "1.2", ""}));
}

struct PriceCase {
    const char* name;
    const char* price_json;
    const char* expected;
};

class OfferPriceText : public ::testing::TestWithParam<PriceCase> {};

TEST_P(OfferPriceText, FollowsTheNumberToTextRules) {
    std::string page = json_ld(std::string("{\"name\": \"G\", \"offers\": {\"name\": \"S\", \"price\": ") +
                               GetParam().price_json + "}}");
    EXPECT_EQ(detail::extract_offer_details(page).offer_price, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Prices, OfferPriceText,
                         ::testing::Values(PriceCase{"text_unchanged_but_trimmed", "\" 1.50 \"", "1.50"},
                                           PriceCase{"integer_in_decimal", "10", "10"},
                                           PriceCase{"whole_real_keeps_one_decimal", "10.0", "10.0"},
                                           PriceCase{"real_shortest_round_trip", "1.35", "1.35"},
                                           PriceCase{"tiny_real", "0.1", "0.1"},
                                           PriceCase{"null_is_empty", "null", ""},
                                           PriceCase{"whole_number_beyond_64_bits_keeps_its_digits",
                                                     "123456789012345678901234567890",
                                                     "123456789012345678901234567890"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeadingCase {
    const char* name;
    const char* value;
    bool generic;
};

class GenericPlayHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(GenericPlayHeading, IsRecognisedIgnoringCase) {
    EXPECT_EQ(detail::looks_generic_play_headline(GetParam().value), GetParam().generic);
}

INSTANTIATE_TEST_SUITE_P(
    Headings, GenericPlayHeading,
    ::testing::Values(HeadingCase{"an_article", "Play an Oz Lotto entry", true},
                      HeadingCase{"upper_case_with_site", "PLAY A SET FOR LIFE ENTRY | THE LOTT", true},
                      HeadingCase{"surrounding_blanks", "  Play a Powerball entry  ", true},
                      HeadingCase{"no_entry_word", "Play Powerball", false},
                      HeadingCase{"real_headline", "Powerball $100 Million", false},
                      HeadingCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct CurrencyCase {
    const char* name;
    std::optional<double> value;
    const char* expected;
};

class CurrencyText : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyText, RoundsAndGroups) {
    EXPECT_EQ(detail::format_currency_amount(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CurrencyText,
                         ::testing::Values(CurrencyCase{"no_value", std::nullopt, ""},
                                           CurrencyCase{"zero", 0.0, "$0"},
                                           CurrencyCase{"twenty_million", 20000000.0, "$20,000,000"},
                                           CurrencyCase{"two_decimals", 1234.5, "$1,234.50"},
                                           CurrencyCase{"nearly_whole", 999.9999999999, "$1,000"},
                                           CurrencyCase{"correctly_rounded_cents", 0.125, "$0.12"},
                                           CurrencyCase{"cents_below_one", 0.5, "$0.50"},
                                           CurrencyCase{"large_whole", 1234567890123.0, "$1,234,567,890,123"},
                                           CurrencyCase{"negative", -1234.0, "$-1,234"},
                                           CurrencyCase{"tiny_negative_is_zero", -1e-12, "$0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StaleCase {
    const char* name;
    std::string page;
    bool stale;
};

class StalePowerballMarkup : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StalePowerballMarkup, IsDetectedByItsMarkers) {
    EXPECT_EQ(detail::has_stale_powerball_headline(GetParam().page), GetParam().stale);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StalePowerballMarkup,
    ::testing::Values(
        StaleCase{"empty_page", "", false},
        StaleCase{"clean_page",
                  "<h1>Powerball $20 Million</h1><span data-test-id=\"draw-jackpot\">$20M</span>", false},
        StaleCase{"no_draws_any_case",
                  "<div>There Are Currently NO Powerball draws available for purchase</div>", true},
        StaleCase{"message_attribute_single_quote", "<div data-powerball-message='x'>", true},
        StaleCase{"message_attribute_without_quote", "<div data-powerball-message=x>", false},
        StaleCase{"placeholder_jackpot", "<span class=\"placeholders-text jackpot\">Announced Soon</span>",
                  true},
        StaleCase{"draw_number_announced", "<b data-test-id='draw-number'>announced soon</b>", true},
        StaleCase{"draw_number_mixed_quotes", "<b data-test-id='draw-number\">announced soon</b>", false},
        StaleCase{"empty_jackpot_element", "<span DATA-TEST-ID=\"draw-jackpot\" class=\"x\">\n  </span>",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

LatestResult with_division_one_total(double total) {
    LatestResult result;
    result.division_one_total = total;
    return result;
}

TEST(PowerballHeadlineFromLatestResult, PrefersTheTotalThenTheAmount) {
    LatestResult total;
    total.division_one_total = 20000000.0;
    total.division_one_amount = 10000000.0;
    EXPECT_EQ(detail::infer_powerball_headline_from_latest_result(total), "Powerball $20,000,000 Jackpot");
    LatestResult amount_only;
    amount_only.division_one_amount = 1500000.5;
    EXPECT_EQ(detail::infer_powerball_headline_from_latest_result(amount_only),
              "Powerball $1,500,000.50 Jackpot");
    EXPECT_EQ(detail::infer_powerball_headline_from_latest_result(LatestResult{}), "");
}

TEST(ResolveHeadline, StalePowerballPageUsesTheLatestResult) {
    const std::string page = fixture("powerball_play_stale.html");
    auto resolved =
        detail::resolve_headline({.game_name = "Powerball",
                                  .play_html = page,
                                  .offer_details = {"Powerball $3 Million", "Standard", "1.35", ""},
                                  .fallback_heading = "Play a Powerball entry | The Lott",
                                  .latest_result = with_division_one_total(20000000.0)});
    EXPECT_EQ(resolved.headline, "Powerball $20,000,000 Jackpot");
    EXPECT_EQ(resolved.note, POWERBALL_STALE_HEADLINE_NOTE);
}

TEST(ResolveHeadline, StalePowerballPageWithoutAmountFallsBackToAUsefulHeadingOrTheGenericText) {
    const std::string page = fixture("powerball_play_stale.html");
    auto generic = detail::resolve_headline({.game_name = "Powerball",
                                             .play_html = page,
                                             .fallback_heading = "Play a Powerball entry | The Lott"});
    EXPECT_EQ(generic.headline, "Powerball official jackpot updating");
    EXPECT_EQ(generic.note, POWERBALL_STALE_HEADLINE_GENERIC_NOTE);
    auto heading = detail::resolve_headline(
        {.game_name = "Powerball", .play_html = page, .fallback_heading = "Powerball $100 Million"});
    EXPECT_EQ(heading.headline, "Powerball $100 Million");
    EXPECT_EQ(heading.note, POWERBALL_STALE_HEADLINE_FALLBACK_NOTE);
}

TEST(ResolveHeadline, CleanPowerballPageKeepsItsOfferHeadlineEvenWithAResult) {
    const std::string page = fixture("powerball_play.html");
    auto resolved = detail::resolve_headline({.game_name = "Powerball",
                                              .play_html = page,
                                              .offer_details = {" Powerball ", "", "", ""},
                                              .fallback_heading = "Powerball $100 Million",
                                              .latest_result = with_division_one_total(20000000.0)});
    EXPECT_EQ(resolved.headline, "Powerball");
    EXPECT_EQ(resolved.note, "");
}

TEST(ResolveHeadline, StaleMarkersOnlyMatterForPowerball) {
    const std::string page = fixture("powerball_play_stale.html");
    auto resolved = detail::resolve_headline(
        {.game_name = "Oz Lotto", .play_html = page, .fallback_heading = "Oz Lotto $30M"});
    EXPECT_EQ(resolved.headline, "Oz Lotto $30M");
    EXPECT_EQ(resolved.note, "");
}

TEST(ResolveHeadline, GenericWeekdayWindfallHeadingIsReplacedFromPrizeCopy) {
    std::vector<std::string> paragraphs = {
        "Every Weekday Windfall Division 1 prize is $1 million in each draw."};
    auto resolved = detail::resolve_headline({.game_name = "Weekday Windfall",
                                              .play_html = "<html></html>",
                                              .fallback_heading = "Play a Weekday Windfall entry",
                                              .play_paragraphs = paragraphs});
    EXPECT_EQ(resolved.headline, "Weekday Windfall $1,000,000 Division 1 prize");
    EXPECT_EQ(resolved.note, WEEKDAY_WINDFALL_HEADLINE_NOTE);

    std::vector<std::string> without_amount = {"Every Weekday Windfall Division 1 prize is big."};
    auto kept = detail::resolve_headline({.game_name = "Weekday Windfall",
                                          .play_html = "<html></html>",
                                          .fallback_heading = "Play a Weekday Windfall entry",
                                          .play_paragraphs = without_amount});
    EXPECT_EQ(kept.headline, "Play a Weekday Windfall entry");
    EXPECT_EQ(kept.note, "");
}

TEST(WeekdayWindfallHeadline, ReadsTheDescriptionAndParagraphsTogether) {
    EXPECT_EQ(
        detail::infer_weekday_windfall_headline("WEEKDAY WINDFALL draws", {"Division one prize: $1,000,000"}),
        "Weekday Windfall $1,000,000 Division 1 prize");
    EXPECT_EQ(detail::infer_weekday_windfall_headline("", {"Division 1 prize $1 million"}), "");
}

TEST(ParagraphChoice, ReturnsTheFirstMatchingParagraphUnchanged) {
    std::vector<std::string> paragraphs = {"Play responsibly.", "Draws CLOSE at 7:30pm",
                                           "Draw closes at 8pm"};
    EXPECT_EQ(detail::find_first_match(paragraphs, draw_patterns()), "Draws CLOSE at 7:30pm");
    EXPECT_EQ(detail::find_first_match(paragraphs, win_patterns()), "");
    EXPECT_EQ(detail::find_first_match({"Choose  7 numbers from 1 to 35"}, rule_patterns()),
              "Choose  7 numbers from 1 to 35");
}

}  // namespace
}  // namespace bv
