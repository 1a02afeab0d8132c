#include "vault/record_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "common/json_document.h"

namespace bv {
namespace {

// What the general path makes of a stored text: the record the vault gave before.
std::string line_by_tree(const std::string& text) {
    return dump_json_compact(to_json(saved_line_from_json(parse_untrusted_json(text).value.value())));
}
std::string check_by_tree(const std::string& text) {
    return dump_json_compact(to_json(tracked_result_from_json(parse_untrusted_json(text).value.value())));
}

struct TextCase {
    const char* name;
    const char* text;
};

std::string case_name(const testing::TestParamInfo<TextCase>& info) {
    return info.param.name;
}

class StoredLineText : public testing::TestWithParam<TextCase> {};

TEST_P(StoredLineText, IsReadAsTheGeneralReaderReadsIt) {
    const std::string text = GetParam().text;
    const SavedLine line = saved_line_from_text(text);
    EXPECT_EQ(dump_json_compact(to_json(line)), line_by_tree(text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StoredLineText,
    testing::Values(
        TextCase{
            "the_usual_line",
            R"({"id":"0a1b2c3d4e5f","game":"Powerball","name":"Pick","numbers":[1,2,3,4,5,6,7],)"
            R"("bonus_label":"Powerball","bonus_numbers":[9],"result_type":"Prediction","score":88,)"
            R"("created_at":"2025-03-01T20:00:00","draw_schedule":"Thursday","draw_days":["Thursday"]})"},
        TextCase{"keys_in_another_order_and_some_missing", R"({"numbers":[3,1],"id":"x","score":null})"},
        TextCase{"an_unknown_key_is_kept", R"({"id":"x","tags":{"colour":"gold"},"name":"Pick"})"},
        TextCase{"an_escaped_name", R"({"id":"x","name":"Caf\u00e9 \"Lucky\""})"},
        TextCase{"a_score_with_a_fraction", R"({"id":"x","score":87.5})"},
        TextCase{"a_whole_score_written_as_a_real", R"({"id":"x","score":88.0})"},
        TextCase{"a_number_past_the_int_range", R"({"id":"x","numbers":[1,4294967296,3]})"},
        TextCase{"a_repeated_key", R"({"id":"x","name":"First","name":"Second"})"},
        TextCase{"wrong_kinds", R"({"id":7,"numbers":"1 2 3","draw_days":["Monday",3]})"},
        TextCase{"blanks_between_tokens", R"({ "id" : "x" , "numbers" : [ 1 , 2 ] })"},
        TextCase{"no_object", R"(42)"}, TextCase{"an_empty_object", R"({})"}),
    case_name);

class StoredCheckText : public testing::TestWithParam<TextCase> {};

TEST_P(StoredCheckText, IsReadAsTheGeneralReaderReadsIt) {
    const std::string text = GetParam().text;
    const TrackedResult result = tracked_result_from_text(text);
    EXPECT_EQ(dump_json_compact(to_json(result)), check_by_tree(text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StoredCheckText,
    testing::Values(
        TextCase{
            "a_check_with_its_winnings",
            R"({"saved_line_id":"0a1b2c3d4e5f","saved_line_name":"Pick","game":"Powerball",)"
            R"("draw_number":1500,"draw_date":"2025-03-06T00:00:00","checked_at":"2025-03-06T21:00:00",)"
            R"("saved_numbers":[1,2,3,4,5,6,7],"saved_bonus_numbers":[9],"saved_draw_schedule":"Thursday",)"
            R"("saved_draw_days":["Thursday"],"draw_weekday":"Thursday","main_hits":3,"hit_numbers":[1,2,3],)"
            R"("bonus_hit":true,"latest_main_numbers":[1,2,3,10,11,12,13],"latest_bonus_numbers":[9],)"
            R"("match_label":"3/7 main + Powerball","supp_hits":0,"division":7,"prize":18.35,)"
            R"("prize_text":"Division 7 - $18.35","dividends":[{"division":1,"winners":0,"dividend":0.0},)"
            R"({"division":7,"winners":900,"dividend":18.35},{"division":9,"winners":null,"dividend":null}]})"},
        TextCase{"a_system_check",
                 R"({"saved_line_id":"a","game":"Oz Lotto","draw_number":1600,"main_hits":4,"supp_hits":1,)"
                 R"("division":5,"prize":30,"prize_text":"Division 5 x 9","system_divisions":{"5":9,"6":1},)"
                 R"("dividends":[]})"},
        TextCase{
            "a_check_before_divisions_were_kept",
            R"({"saved_line_id":"a","game":"Oz Lotto","draw_number":"1580","main_hits":4,"bonus_hit":false})"},
        TextCase{"winnings_without_a_prize_text", R"({"saved_line_id":"a","supp_hits":2,"division":6})"},
        TextCase{"a_draw_number_too_long_for_a_whole_number",
                 R"({"saved_line_id":"a","draw_number":123456789012345678901234567890})"},
        TextCase{"a_draw_number_with_a_fraction", R"({"saved_line_id":"a","draw_number":1580.5})"},
        TextCase{"a_prize_with_an_exponent", R"({"prize":1.5e3,"prize_text":"Division 1"})"},
        TextCase{"a_dividend_of_minus_zero",
                 R"({"prize_text":"x","dividends":[{"division":1,"winners":2,"dividend":-0}]})"},
        TextCase{"a_dividend_without_its_division",
                 R"({"prize_text":"x","dividends":[{"winners":2,"dividend":5.5},{"division":2}]})"},
        TextCase{"hits_written_as_a_real", R"({"main_hits":3.0,"bonus_hit":1})"},
        TextCase{"a_system_division_of_three_digits",
                 R"({"prize_text":"x","system_divisions":{"5":9,"100":1}})"},
        TextCase{"an_unknown_key_after_the_winnings", R"({"match_label":"1/6 main","note":"Caf\u00e9"})"}),
    case_name);

TEST(StoredRecordText, ThatIsNoJsonIsRefusedAsTheGeneralReaderRefusesIt) {
    EXPECT_THROW(saved_line_from_text(R"({"id":"x")"), IoError);
    EXPECT_THROW(tracked_result_from_text(R"({"main_hits":03})"), IoError);
}

TEST(StoredRecordText, IsWrittenAsTheGeneralWriterWritesIt) {
    SavedLine line = saved_line_from_text(R"({"id":"x","name":"Caf\u00e9 \"Lucky\"\n","numbers":[1,2]})");
    line.score = -3;
    line.draw_days = {"Monday", "Friday"};
    EXPECT_EQ(record_text(line), dump_json_compact(to_json(line)));
    line.extras = Json{{"tags", {{"z", 1}, {"a", 2}}}};
    EXPECT_EQ(record_text(line), dump_json_compact(to_json(line)));

    TrackedResult check;
    check.draw_number.text = "4500a";
    check.winnings = TrackedWinnings{};
    check.winnings->prize = 0.1 + 0.2;
    check.winnings->division = 3;
    check.winnings->system_divisions = std::map<int, long long>{{4, 15}, {6, 60}};
    check.winnings->dividends = {{1, std::nullopt, 1234567.89}, {2, 3, std::nullopt}};
    check.winnings->prize_text = "Division 3 \u2013 $0.30";
    EXPECT_EQ(record_text(check), dump_json_compact(to_json(check)));
    check.winnings.reset();
    check.draw_number = {};
    EXPECT_EQ(record_text(check), dump_json_compact(to_json(check)));
}

}  // namespace
}  // namespace bv
