#include <gtest/gtest.h>

#include <string>

#include "official/html_entities.h"
#include "official/html_text.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

struct EntityCase {
    const char* name;
    std::string input;
    std::string expected;
};

class HtmlEntityDecoding : public ::testing::TestWithParam<EntityCase> {};

TEST_P(HtmlEntityDecoding, DecodesAsTheHtml5TokenizerDoes) {
    EXPECT_EQ(decode_html_entities(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    References, HtmlEntityDecoding,
    ::testing::Values(EntityCase{"named_with_semicolon", "Fish &amp; Chips", "Fish & Chips"},
                      EntityCase{"two_code_point_entity", "&NotEqualTilde;", "\u2242\u0338"},
                      EntityCase{"longest_name_in_the_table", "&CounterClockwiseContourIntegral;", "\u2233"},
                      EntityCase{"legacy_name_without_semicolon", "&copy 2024", "\u00a9 2024"},
                      EntityCase{"legacy_prefix_of_longer_run", "&ampfoo", "&foo"},
                      EntityCase{"legacy_prefix_keeps_rest_with_semicolon", "&notit;", "\u00acit;"},
                      EntityCase{"modern_name_needs_its_semicolon", "&hellip", "&hellip"},
                      EntityCase{"unknown_name_stays", "&bogus; &", "&bogus; &"},
                      EntityCase{"decimal", "&#8217;", "\u2019"},
                      EntityCase{"hex_without_semicolon", "&#x41BC", "\u41bc"},
                      EntityCase{"windows_1252_remap", "&#150;&#x80;&#159;", "\u2013\u20ac\u0178"},
                      EntityCase{"undefined_1252_slot_keeps_code_point", "&#x81;", "\u0081"},
                      EntityCase{"zero_is_replacement", "&#0;", "\ufffd"},
                      EntityCase{"surrogate_is_replacement", "&#xD800;", "\ufffd"},
                      EntityCase{"beyond_unicode_is_replacement", "&#99999999999999999999;", "\ufffd"},
                      EntityCase{"no_digits_is_no_reference", "&#; &#x; &#xZ", "&#; &#x; &#xZ"},
                      EntityCase{"uppercase_legacy", "&LT;b&GT;", "<b>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlEntityTable, HoldsTheWholeHtml5List) {
    EXPECT_EQ(lookup_named_entity("zwnj;").value_or(""), "\u200c");
    EXPECT_EQ(lookup_named_entity("AElig").value_or(""), "\u00c6");
    EXPECT_FALSE(lookup_named_entity("zwnj").has_value());
}

TEST(CleanText, StripsTagsDecodesAndCollapsesUnicodeWhiteSpace) {
    EXPECT_EQ(detail::clean_text("  <b>Powerball</b>&nbsp;$100<br/>\n\tMillion\u2003!  "),
              "Powerball $100 Million !");
    EXPECT_EQ(detail::clean_text("<span\nclass=\"x\">a</span>b"), "a b");
    EXPECT_EQ(detail::clean_text("&lt;p&gt; stays text"), "<p> stays text");
}

TEST(SingleExtractions, TakeTheFirstMatchCleaned) {
    const std::string page =
        "<TITLE>Oz &amp; Lotto\n| The Lott</TITLE><title>second</title>"
        "<h1 class='big'>Oz <em>Lotto</em></h1><h1>later</h1>";
    EXPECT_EQ(detail::extract_title(page), "Oz & Lotto | The Lott");
    EXPECT_EQ(detail::extract_h1(page), "Oz Lotto");
    EXPECT_EQ(detail::extract_title("<html>no title</html>"), "");
}

TEST(MetaDescription, FindsEitherAttributeOrderAndStopsAtAnyQuote) {
    EXPECT_EQ(detail::extract_meta_description("<meta name=\"description\" content=\"Draws on Saturday\">"),
              "Draws on Saturday");
    EXPECT_EQ(detail::extract_meta_description("<meta content='Content first' name='description'>"),
              "Content first");
    EXPECT_EQ(detail::extract_meta_description("<meta name=\"description\" content=\"Tuesday's draw\">"),
              "Tuesday");
    EXPECT_EQ(detail::extract_meta_description("<meta name=\"keywords\" content=\"x\">"), "");
}

TEST(ScriptValue, FindsOnlySingleQuotedValuesOfTheEscapedName) {
    EXPECT_EQ(detail::extract_script_value("var CURRENTLOCALDATETIME =  ' 2024-01-05T09:30 ';",
                                           "currentLocalDateTime"),
              "2024-01-05T09:30");
    EXPECT_EQ(detail::extract_script_value("currentLocalDateTime = \"2024\"", "currentLocalDateTime"), "");
    EXPECT_EQ(detail::extract_script_value("aXb = 'no'; a.b = 'yes'", "a.b"), "yes");
}

TEST(Paragraphs, AreCleanedDropEmptiesAndTheGamePicker) {
    const std::string page =
        "<p>First <a href='#'>link</a></p><p> </p><pre>pre text</p>"
        "<P CLASS=x>Need a hand? Select a game to play</P><p>Need a hand? only</p>";
    EXPECT_EQ(detail::extract_paragraphs(page),
              (std::vector<std::string>{"First link", "pre text", "Need a hand? only"}));
}

TEST(Paragraphs, SurviveUnbalancedMarkupInALargePage) {
    std::string page;
    for (int i = 0; i < 20000; ++i)
        page += "<p class='open'>unclosed paragraph <div><span>";
    page += "<p>closed at last</p>";
    for (int i = 0; i < 20000; ++i)
        page += "<p>never closed <b>";
    auto paragraphs = detail::extract_paragraphs(page);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].substr(0, 18), "unclosed paragraph");
}

TEST(StructuredData, ParsesEachBlockRetriesWithoutLineBreaksAndSkipsBrokenOnes) {
    const std::string page =
        "<script type=\"application/ld+json\">{\"name\": \"A\"}</script>"
        "<script type='application/ld+json' id=x>{\"name\": \"line\nbreak\"}</script>"
        "<script type=\"application/ld+json\">{broken</script>"
        "<script type=\"application/ld+json\">[1, 2]</script>"
        "<script type=\"text/javascript\">{\"name\": \"not ld\"}</script>";
    auto values = detail::extract_json_ld_objects(page);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0]["name"], "A");
    EXPECT_EQ(values[1]["name"], "linebreak");
    EXPECT_TRUE(values[2].is_array());
}

TEST(UnicodeWhiteSpace, TrimsLikeTheSplitDoes) {
    EXPECT_EQ(strip_unicode_whitespace("\u00a0 x y\u3000\n"), "x y");
    EXPECT_EQ(strip_unicode_whitespace(" \t "), "");
    EXPECT_EQ(split_unicode_whitespace("a\u00a0b\u2028c  d"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace bv
