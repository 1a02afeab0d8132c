#include "common/number_list.h"

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bv {
namespace {

using Numbers = std::vector<int>;

struct ListCase {
    const char* name;
    const char* text;
    std::optional<Numbers> expected;
};

void PrintTo(const ListCase& value, std::ostream* out) {
    *out << value.name;
}

class CommaAndBlankLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(CommaAndBlankLists, ReadWholeNumbersBetweenCommasAndBlanks) {
    EXPECT_EQ(read_number_list(GetParam().text, ListSeparators::CommasAndBlanks), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommaAndBlankLists,
    ::testing::Values(ListCase{"commas_spaces_and_tabs_mixed", "7, 23\t40 ,1", Numbers{7, 23, 40, 1}},
                      ListCase{"blanks_alone_separate", "1 5 10", Numbers{1, 5, 10}},
                      ListCase{"repeats_are_kept_for_the_draw_checks", "5 5,5", Numbers{5, 5, 5}},
                      ListCase{"an_empty_text_is_an_empty_list", "", Numbers{}},
                      ListCase{"blanks_only_are_an_empty_list", " \t\u00a0", Numbers{}},
                      ListCase{"no_break_space_after_a_comma", "1,\u00a05", Numbers{1, 5}},
                      ListCase{"ideographic_and_em_spaces", "\u30007\u20038", Numbers{7, 8}},
                      ListCase{"full_width_and_arabic_indic_digits", "\uff11\uff12,\u0663", Numbers{12, 3}},
                      ListCase{"a_number_mixing_scripts", "1\uff12 3", Numbers{12, 3}},
                      ListCase{"leading_zeros", "007 00", Numbers{7, 0}},
                      ListCase{"a_minus_sign_is_no_number", "-7", std::nullopt},
                      ListCase{"another_separator_is_refused", "1;2", std::nullopt},
                      ListCase{"a_word_is_refused", "7 and 23", std::nullopt},
                      ListCase{"a_leading_comma", ",1", std::nullopt},
                      ListCase{"two_commas_in_a_row", "1, ,2", std::nullopt},
                      ListCase{"a_trailing_comma_before_a_blank", "1,2,\u00a0", std::nullopt},
                      ListCase{"two_commas_around_a_no_break_space", "1,\u00a0,2", std::nullopt},
                      ListCase{"a_comma_alone", ",", std::nullopt},
                      ListCase{"a_superscript_is_no_digit", "2\u00b2", std::nullopt},
                      ListCase{"an_ill_formed_byte", "1 \xff", std::nullopt},
                      ListCase{"a_number_past_an_int_is_refused", "1 99999999999", std::nullopt},
                      ListCase{"the_largest_int_is_read", "2147483647", Numbers{INT_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> digits_of(std::string_view text, ListSeparators separators) {
    std::vector<std::string> runs;
    EXPECT_TRUE(visit_number_list(text, separators,
                                  [&](const ListedNumber& number) { runs.emplace_back(number.digits); }));
    return runs;
}

TEST(NumberListDigits, AnyNonDigitSeparatesAndEveryTextIsAList) {
    EXPECT_EQ(digits_of("007, x \uFF17\uFF11-\u0663 000", ListSeparators::AnyNonDigit),
              (std::vector<std::string>{"7", "71", "3", "0"}));
    EXPECT_EQ(digits_of("3.5;-7\u2014 9", ListSeparators::AnyNonDigit),
              (std::vector<std::string>{"3", "5", "7", "9"}));
    EXPECT_EQ(digits_of("\u00b2 \xff", ListSeparators::AnyNonDigit), (std::vector<std::string>{}));
    EXPECT_EQ(digits_of(",,", ListSeparators::AnyNonDigit), (std::vector<std::string>{}));
}

TEST(NumberListDigits, NumbersOfAnyLengthKeepEveryDigit) {
    for (auto separators : {ListSeparators::CommasAndBlanks, ListSeparators::AnyNonDigit}) {
        EXPECT_EQ(digits_of("099999999999999999999999 \uff10\uff10\uff19", separators),
                  (std::vector<std::string>{"99999999999999999999999", "9"}));
    }
    EXPECT_EQ(list_number_value("99999999999999999999999"), std::nullopt);
    EXPECT_EQ(list_number_value("2147483648"), std::nullopt);
    EXPECT_EQ(list_number_value("45"), 45);
}

}  // namespace
}  // namespace bv
