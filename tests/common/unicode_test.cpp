#include "common/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bv {
namespace {

struct CharacterCase {
    const char* name;
    char32_t code_point;
    bool space;
    std::optional<int> digit;
};

class UnicodeCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(UnicodeCharacter, IsBlankOrDigitByItsUnicodeProperties) {
    EXPECT_EQ(is_unicode_space(GetParam().code_point), GetParam().space);
    EXPECT_EQ(decimal_digit_value(GetParam().code_point), GetParam().digit);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, UnicodeCharacter,
    ::testing::Values(CharacterCase{"ascii_blank", U' ', true, std::nullopt},
                      CharacterCase{"tab", U'\t', true, std::nullopt},
                      CharacterCase{"no_break_space", 0x00A0, true, std::nullopt},
                      CharacterCase{"em_space", 0x2003, true, std::nullopt},
                      CharacterCase{"ideographic_space", 0x3000, true, std::nullopt},
                      CharacterCase{"line_separator", 0x2028, true, std::nullopt},
                      CharacterCase{"zero_width_space_is_no_blank", 0x200B, false, std::nullopt},
                      CharacterCase{"letter", U'a', false, std::nullopt},
                      CharacterCase{"ascii_seven", U'7', false, 7},
                      CharacterCase{"full_width_seven", 0xFF17, false, 7},
                      CharacterCase{"arabic_indic_three", 0x0663, false, 3},
                      CharacterCase{"devanagari_nine", 0x096F, false, 9},
                      // The mathematical digits are five sets of ten in one unbroken block.
                      CharacterCase{"double_struck_one", 0x1D7D9, false, 1},
                      CharacterCase{"monospace_nine", 0x1D7FF, false, 9},
                      CharacterCase{"superscript_two_is_no_decimal_digit", 0x00B2, false, std::nullopt},
                      CharacterCase{"roman_numeral_is_no_decimal_digit", 0x2163, false, std::nullopt},
                      CharacterCase{"surrogate", 0xD800, false, std::nullopt},
                      CharacterCase{"beyond_unicode", 0x110000, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnicodeText, StripsAndSplitsOnEveryKindOfBlank) {
    EXPECT_EQ(strip_unicode_whitespace("\u00a0 x y\u3000\n"), "x y");
    EXPECT_EQ(strip_unicode_whitespace("\u00a0\u2003"), "");
    EXPECT_EQ(split_unicode_whitespace("a\u00a0b\u2028c  d"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(UnicodeText, LowerCasesEveryScriptAndKeepsBadBytes) {
    EXPECT_EQ(lower_unicode("\u1EA0NH@Example.COM"), "\u1EA1nh@example.com");
    EXPECT_EQ(lower_unicode("\uFF21\uFF22\uFF23"), "\uFF41\uFF42\uFF43");
    EXPECT_EQ(lower_unicode("\u0130stanbul \u03A3"), "istanbul \u03C3");
    EXPECT_EQ(lower_unicode("A\xff\xc3"), "a\xff\xc3");
}

}  // namespace
}  // namespace bv
