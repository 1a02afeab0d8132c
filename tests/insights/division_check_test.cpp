#include "insights/division_check.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "support/official_records.h"

namespace bv {
namespace {

struct RefusalCase {
    const char* name;
    const char* game;
    const char* numbers;
    const char* bonus;
    const char* message;
};

std::string refusal(void (*check)(const RefusalCase&), const RefusalCase& row) {
    try {
        check(row);
    } catch (const ValueError& error) {
        return error.what();
    }
    return "accepted";
}

class SystemEntryRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(SystemEntryRefusals, CarryTheMessageToShow) {
    EXPECT_EQ(refusal([](const RefusalCase& row) { validate_system_entry(row.game, row.numbers, row.bonus); },
                      GetParam()),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SystemEntryRefusals,
    testing::Values(
        RefusalCase{"seven_numbers_are_no_saturday_system", "Saturday Lotto", "1 2 3 4 5 6 7", "",
                    "Enter from 8 to 20 numbers between 1 and 45 for a Saturday Lotto system entry."},
        RefusalCase{"seven_numbers_are_an_oz_lotto_system", "Oz Lotto", "1 2 3 4 5 6 7", "", "accepted"},
        RefusalCase{"twenty_one_numbers_are_too_many", "Oz Lotto",
                    "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", "",
                    "Enter from 7 to 20 numbers between 1 and 47 for a Oz Lotto system entry."},
        RefusalCase{"a_repeated_number", "Set for Life", "1 2 3 4 5 6 7 7", "",
                    "Use unique main numbers only."},
        RefusalCase{"a_number_past_the_range", "Powerball", "1 2 3 4 5 6 7 36", "",
                    "Main numbers must stay between 1 and 35."},
        RefusalCase{"two_powerballs", "Powerball", "1 2 3 4 5 6 7 8", "3 4",
                    "Enter only one Powerball number."},
        RefusalCase{"a_powerball_past_twenty", "Powerball", "1 2 3 4 5 6 7 8", "21",
                    "Powerball must stay between 1 and 20."}),
    [](const auto& info) { return std::string(info.param.name); });

class DrawEntryRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(DrawEntryRefusals, CarryTheMessageToShow) {
    EXPECT_EQ(refusal([](const RefusalCase& row) { validate_draw_entry(row.game, row.numbers, row.bonus); },
                      GetParam()),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, DrawEntryRefusals,
    testing::Values(
        RefusalCase{"a_full_draw", "Oz Lotto", "1 2 3 4 5 6 7", "8 9 10", "accepted"},
        RefusalCase{"main_numbers_alone", "Oz Lotto", "1 2 3 4 5 6 7", "", "accepted"},
        RefusalCase{"too_few_main_numbers", "Saturday Lotto", "1 2 3 4 5", "",
                    "Enter exactly 6 drawn numbers between 1 and 45 for Saturday Lotto."},
        RefusalCase{"a_repeated_main_number", "Saturday Lotto", "1 2 3 4 5 5", "",
                    "Use unique drawn numbers only."},
        RefusalCase{"a_zero", "Saturday Lotto", "0 2 3 4 5 6", "",
                    "Drawn numbers must stay between 1 and 45."},
        RefusalCase{"one_supp_of_two", "Saturday Lotto", "1 2 3 4 5 6", "7",
                    "Enter 2 drawn supplementary numbers between 1 and 45, none of them a main number."},
        RefusalCase{"a_supp_that_is_a_main_number", "Saturday Lotto", "1 2 3 4 5 6", "6 7",
                    "Enter 2 drawn supplementary numbers between 1 and 45, none of them a main number."},
        RefusalCase{"the_powerball_may_equal_a_main_number", "Powerball", "1 2 3 4 5 6 7", "7", "accepted"},
        RefusalCase{"two_drawn_powerballs", "Powerball", "1 2 3 4 5 6 7", "7 8",
                    "Enter one drawn Powerball between 1 and 20."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatestNumberSplit, TakesTheMainNumbersThenTheSuppsOrThePowerball) {
    EXPECT_EQ(split_latest_numbers(game_rules("Oz Lotto"), {9, 1, 2, 3, 4, 5, 6, 40, 41, 42}),
              (DrawRecord{.main = {1, 2, 3, 4, 5, 6, 9}, .secondary = {40, 41, 42}}));
    EXPECT_EQ(split_latest_numbers(game_rules("Powerball"), {1, 2, 3, 4, 5, 6, 7, 7}),
              (DrawRecord{.main = {1, 2, 3, 4, 5, 6, 7}, .secondary = {7}}));
    EXPECT_EQ(split_latest_numbers(game_rules("Saturday Lotto"), {1, 2, 3, 4, 5, 6}),
              (DrawRecord{.main = {1, 2, 3, 4, 5, 6}, .secondary = {}}));
}

TEST(JudgedLine, TakesTheRulesOfTheRecordsDraw) {
    const DrawRecord draw{.main = {1, 2, 3, 4, 5, 6}, .secondary = {40, 41}};
    const LatestResult old_saturday = test::latest_result_of(Json::parse(R"({"draw_number": 4000})"));
    EXPECT_EQ(judge_line("Saturday Lotto", {1, 2, 3, 10, 11, 12}, {}, draw, old_saturday).prize_text,
              "No prize division");
    EXPECT_EQ(judge_line("Saturday Lotto", {1, 2, 3, 10, 11, 12}, {}, draw, LatestResult{}).prize_text,
              "Division 6 - prize not published");
    const LineDivision older =
        judge_line("Oz Lotto", {1, 2, 3, 4, 5, 6, 7}, {}, DrawRecord{.main = {1, 2, 3, 4, 5, 6, 7}},
                   test::latest_result_of(Json::parse(R"({"draw_number": 1200})")));
    EXPECT_TRUE(older.outcome.older_format);
    EXPECT_EQ(division_summary_line(older), "No division (older game format)");
}

TEST(SystemEntryCheck, ListsTheWinningLinesPerDivisionWithThePrize) {
    const NumberEntry entry = validate_system_entry("Saturday Lotto", "2 7 11 19 23 30 33 38 40 44");
    const LatestResult record = test::latest_result_of(Json::parse(R"({"draw_number": 4500, "dividends": [
        {"division": 4, "winners": 100, "dividend": 50.0}, {"division": 5, "dividend": 20.0},
        {"division": 6, "dividend": 10.0}]})"));
    const SystemCheck check = check_system_entry(
        "Saturday Lotto", entry, DrawRecord{.main = {2, 5, 6, 11, 19, 30}, .secondary = {33, 44}}, record);
    EXPECT_EQ(check.lines, 210u);
    EXPECT_EQ(check.best_division, 4);
    EXPECT_EQ(check.prize_total, 15 * 50.0 + 64 * 20.0 + 16 * 10.0);
    EXPECT_EQ(system_check_text(check),
              "System 10 (Saturday Lotto): 210 lines\n"
              "Your numbers: 02 07 11 19 23 30 33 38 40 44\n"
              "Draw checked: 02 05 06 11 19 30 + Supp 33 44\n"
              "Division 4: 15 winning lines\n"
              "Division 5: 64 winning lines\n"
              "Division 6: 16 winning lines\n"
              "Prize: Division 4 x 15 - $50.00, Division 5 x 64 - $20.00, Division 6 x 16 - $10.00 "
              "(total $2,190.00)\n" +
                  check.odds_line);
    const Json json = system_check_json(check);
    EXPECT_EQ(json["system_divisions"], Json::parse(R"({"4": 15, "5": 64, "6": 16})"));
    EXPECT_EQ(json["division"], 4);
    EXPECT_EQ(json["prize"], 2190.0);
}

TEST(SystemEntryCheck, WithoutADrawGivesItsLinesAndOddsOnly) {
    const NumberEntry entry = validate_system_entry("Powerball", "1 2 3 4 5 6 7 8", "9");
    const SystemCheck check = check_system_entry("Powerball", entry, std::nullopt, LatestResult{});
    EXPECT_EQ(system_check_text(check),
              "System 8 (Powerball): 8 lines\n"
              "Your numbers: 01 02 03 04 05 06 07 08\n"
              "Your Powerball: 09\n"
              "Latest official main hits: latest result not available yet.\n" +
                  check.odds_line);
    const Json json = system_check_json(check);
    EXPECT_TRUE(json["division"].is_null());
    EXPECT_TRUE(json["prize_text"].is_null());
    EXPECT_EQ(json["system_divisions"], Json::object());
}

}  // namespace
}  // namespace bv
