/*
 * Checks that the different ways of reading JSON agree. The quick reader may decline a text, and
 * parse_untrusted_json must then succeed or fail exactly as the general reader does, with the same
 * error. The streaming reader is tested through Recorder, which turns each callback into a line of
 * text so that content and order are compared in one step. The last test checks that a value
 * dumped on its own can be placed inside a larger document's layout.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/json_document.h"
#include "common/json_quick_reader.h"
#include "support/json_kinds.h"

namespace bv {
namespace {

using test::same_kinds;

struct ReadingCase {
    const char* name;
    std::string text;
    bool usual;  // the quick path reads it
};

class QuickReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(QuickReading, GivesWhatTheGeneralReaderGivesOrLeavesItToIt) {
    const auto quick = detail::read_usual_json(GetParam().text);
    const auto general = detail::read_json_generally(GetParam().text);
    // ASSERT covers both directions: a text the quick path starts to accept, or stops accepting,
    // has to be changed in the table as well.
    ASSERT_EQ(quick.has_value(), GetParam().usual);
    if (quick) {
        ASSERT_TRUE(general.value);
        // Json's own comparison treats 1 and 1.0 as equal, so the two results are compared through
        // same_kinds instead.
        EXPECT_TRUE(same_kinds(*quick, *general.value)) << quick->dump() << " vs " << general.value->dump();
    }
    const auto read = parse_untrusted_json(GetParam().text);
    EXPECT_EQ(read.value.has_value(), general.value.has_value());
    EXPECT_EQ(read.error, general.error);
}

// A false here means only that the quick path passes the text on, not that the text is invalid. A
// repeated key, raw UTF-8 or 18446744073709551616 can still be read by the general reader, while a
// leading zero or a trailing comma is refused there too. The two nesting cases sit on either side
// of MAX_JSON_DEPTH.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuickReading,
    ::testing::Values(
        ReadingCase{"a_stored_record",
                    R"({"id": "0a1b", "numbers": [1, 2, 30], "score": null, "ok": true, "no": false})", true},
        ReadingCase{"numbers_of_every_kind",
                    "[0, -0, 7, -7, 18446744073709551615, -9223372036854775808, "
                    "1.5, -2.5e-3, 1E5, 0.1, 5e-324]",
                    true},
        ReadingCase{"escapes_and_surrogate_pairs", R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20ac\ud83c\udfb1"])",
                    true},
        ReadingCase{"blank_around_and_between", " \n{ \"a\" :\t[ ] ,\r\"b\" : { } }\n ", true},
        ReadingCase{"a_whole_number_past_64_bits", "[18446744073709551616]", false},
        ReadingCase{"a_real_past_the_double_range", "[1e400]", false},
        ReadingCase{"a_repeated_key", R"({"a": 1, "a": 2})", false},
        ReadingCase{"raw_utf8_in_a_string", "[\"caf\xc3\xa9\"]", false},
        ReadingCase{"invalid_utf8_in_a_string", "[\"\xff\"]", false},
        ReadingCase{"a_lone_surrogate", R"(["\ud83c"])", false},
        ReadingCase{"a_byte_order_mark", "\xef\xbb\xbf{}", false},
        ReadingCase{"a_leading_zero", "[01]", false}, ReadingCase{"a_trailing_comma", "[1,]", false},
        ReadingCase{"text_after_the_value", "{} x", false}, ReadingCase{"nothing", "", false},
        ReadingCase{"nesting_past_the_limit",
                    std::string(MAX_JSON_DEPTH + 1, '[') + std::string(MAX_JSON_DEPTH + 1, ']'), false},
        ReadingCase{"nesting_at_the_limit",
                    std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']'), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Records what a streamed document hands over, in order.
class Recorder : public JsonDocumentEvents {
public:
    // Recorded separately from the items, so a list without any still leaves a trace.
    void list_opened(const std::string& key) override { events.push_back("open " + key); }
    void list_item(const std::string& key, Json item) override {
        events.push_back("item " + key + " " + dump_json_compact(item));
    }
    void member(const std::string& key, Json value) override {
        events.push_back("member " + key + " " + dump_json_compact(value));
    }
    std::vector<std::string> events;
};

TEST(StreamedDocument, HandsOverMembersWholeAndStreamedListsItemByItem) {
    // The name "lines2" appears twice on purpose: its number is handed over whole as a member and
    // its empty list is opened as a stream, so both the name and the kind of value decide. The
    // list under "other" was not asked for and arrives whole.
    std::istringstream in(R"({"x": {"deep": [1, {"y": 2}]}, "lines": [1, [2, 3], {"a": [4]}, "t"],
                             "lines2": 5, "lines2": [], "other": [6]})");
    Recorder recorder;
    // An empty text means success; otherwise the result is the reason for the failure.
    EXPECT_EQ(stream_json_document(in, {"lines", "lines2"}, recorder), "");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{R"(member x {"deep":[1,{"y":2}]})", "open lines", "item lines 1",
                                        "item lines [2,3]", R"(item lines {"a":[4]})", R"(item lines "t")",
                                        "member lines2 5", "open lines2", "member other [6]"}));
}

TEST(StreamedDocument, KeepsItemsWholeAcrossBracketsInTextAndLongerThanOneRead) {
    const std::string long_text(200000, 'z');
    // The byte order mark must be skipped, brackets and escaped quotes inside strings must not end
    // an item, and the escaped key must arrive decoded as "kA". The 200,000 letters force one item
    // to be put together from several reads.
    std::istringstream in("\xef\xbb\xbf{\"lines\": [\"a]\\\"}\", {\"b\": \"}{[\"}, \"" + long_text +
                          "\"],\r\n\t\"k\\u0041\": []}");
    Recorder recorder;
    EXPECT_EQ(stream_json_document(in, {"lines"}, recorder), "");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"open lines", R"(item lines "a]\"}")", R"(item lines {"b":"}{["})",
                                        "item lines \"" + long_text + "\"", "member kA []"}));
}

struct BrokenStream {
    const char* name;
    std::string text;
};

class BrokenStreamedDocument : public ::testing::TestWithParam<BrokenStream> {};

TEST_P(BrokenStreamedDocument, IsRefusedWithAReason) {
    std::istringstream in(GetParam().text);
    Recorder recorder;
    // Only the presence of a reason is checked. Items handed over before the break, such as the 1
    // in the list that is cut short, are not looked at.
    EXPECT_NE(stream_json_document(in, {"lines"}, recorder), "");
}

// The faults lie at different levels: the root, the members, the list's punctuation and the inside
// of an item. In the nesting case the item alone has MAX_JSON_DEPTH levels, and the object and
// list around it take the document over the limit.
INSTANTIATE_TEST_SUITE_P(Texts, BrokenStreamedDocument,
                         ::testing::Values(BrokenStream{"a_list_at_the_root", "[1, 2]"},
                                           BrokenStream{"a_number_at_the_root", "5"},
                                           BrokenStream{"cut_short_in_a_list", R"({"lines": [1, 2)"},
                                           BrokenStream{"text_after_the_root", "{} {}"},
                                           BrokenStream{"a_trailing_comma_in_a_list", R"({"lines": [1,]})"},
                                           BrokenStream{"items_without_a_comma", R"({"lines": [1 2]})"},
                                           BrokenStream{"a_member_without_a_colon", R"({"a" 1})"},
                                           BrokenStream{"a_name_without_quotes", R"({a: 1})"},
                                           BrokenStream{"cut_short_in_a_string", R"({"lines": ["ab)"},
                                           BrokenStream{"a_malformed_item", R"({"lines": [tru]})"},
                                           BrokenStream{"nesting_past_the_limit_in_an_item",
                                                        "{\"lines\": [" + std::string(MAX_JSON_DEPTH, '[') +
                                                            std::string(MAX_JSON_DEPTH, ']') + "]}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredForm, AValueDumpedAtItsDepthFitsTheWholeDocumentsLayout) {
    const Json document = {{"lines", {{{"a", {1, 2}}, {"b", Json::object()}}, 3}}};
    // The depth is 2 because the item lies inside the root object and its list. Its first line
    // comes without indentation, which the caller adds, while the following lines are already
    // indented for that depth.
    const std::string item = dump_json_document_at(document["lines"][0], 2);
    EXPECT_EQ(dump_json_document(document), "{\n  \"lines\": [\n    " + item + ",\n    3\n  ]\n}");
}

}  // namespace
}  // namespace bv
