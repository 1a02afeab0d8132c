#include <gtest/gtest.h>

#include <string>

#include "official/latest_results.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

Json fixture_json(const std::string& name) {
    return Json::parse(test::read_text_file(test::fixture_path("official/" + name)));
}

struct CoerceCase {
    const char* name;
    const char* json;
    std::optional<long long> as_int;
    std::optional<double> as_float;
};

class Coercion : public ::testing::TestWithParam<CoerceCase> {};

TEST_P(Coercion, ReadsWholeAndRealNumbers) {
    Json value = Json::parse(GetParam().json);
    EXPECT_EQ(detail::coerce_int(value), GetParam().as_int);
    EXPECT_EQ(detail::coerce_float(value), GetParam().as_float);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Coercion,
    ::testing::Values(CoerceCase{"whole_number", "7", 7, 7.0},
                      CoerceCase{"real_truncates_toward_zero", "-7.9", -7, -7.9},
                      CoerceCase{"padded_text", "\" 07 \"", 7, 7.0},
                      CoerceCase{"signed_text", "\"+12\"", 12, 12.0},
                      CoerceCase{"decimal_text", "\"250.5\"", std::nullopt, 250.5},
                      CoerceCase{"exponent_text", "\"1e3\"", std::nullopt, 1000.0},
                      CoerceCase{"word", "\"seven\"", std::nullopt, std::nullopt},
                      CoerceCase{"not_a_number_text", "\"nan\"", std::nullopt, std::nullopt},
                      CoerceCase{"empty_text", "\"\"", std::nullopt, std::nullopt},
                      CoerceCase{"null", "null", std::nullopt, std::nullopt},
                      CoerceCase{"boolean", "true", std::nullopt, std::nullopt},
                      CoerceCase{"list", "[1]", std::nullopt, std::nullopt},
                      CoerceCase{"too_big_for_a_whole_number", "1e300", std::nullopt, 1e300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatestResultFromPayload, ReadsTheFirstDrawWithItsDivisionOneSummary) {
    const Json result =
        to_json(extract_latest_result_from_results_payload(fixture_json("latest_results_powerball.json")));
    Json expected = Json::parse(R"({
        "draw_number": 1500, "draw_date": "2024-01-04T00:00:00", "draw_display_name": "Powerball Draw 1500",
        "main_numbers": [3, 12, 19, 24, 28, 33, 35], "secondary_numbers": [7],
        "all_numbers": [3, 12, 19, 24, 28, 33, 35, 7],
        "division_one_winners": 2, "division_one_amount": 250.5, "division_one_total": 501.0,
        "dividends": [{"division": 2, "winners": 5, "dividend": 1000.0},
                      {"division": 1, "winners": 2, "dividend": 250.5}]})");
    EXPECT_EQ(result.dump(), expected.dump());
    EXPECT_EQ(extract_latest_numbers_from_results_payload(fixture_json("latest_results_powerball.json")),
              (Numbers{3, 12, 19, 24, 28, 33, 35, 7}));
}

struct DrawCheckCase {
    const char* name;
    const char* game;
    const char* draw;
    const char* problem;
};

class LatestDrawCheck : public ::testing::TestWithParam<DrawCheckCase> {};

TEST_P(LatestDrawCheck, RefusesDrawsThatAreNotTheGamesWithAReason) {
    Json draw = Json::parse(GetParam().draw);
    Json payload = Json::object({{"DrawResults", Json::array({draw})}});
    LatestResult result = extract_latest_result_from_results_payload(payload);
    EXPECT_EQ(detail::latest_draw_problem(GetParam().game, draw, result), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, LatestDrawCheck,
    ::testing::Values(
        DrawCheckCase{
            "a_saturday_draw", "Saturday Lotto",
            R"({"ProductId": "TattsLotto", "DrawNumber": 4530, "PrimaryNumbers": [1, 5, 10, 20, 30, 40],
                          "SecondaryNumbers": [7, 8]})",
            ""},
        DrawCheckCase{"a_powerball_draw_without_product_or_number", "Powerball",
                      R"({"PrimaryNumbers": [3, 12, 19, 24, 28, 33, 35], "SecondaryNumbers": [20]})", ""},
        DrawCheckCase{"another_games_product", "Saturday Lotto",
                      R"({"ProductId": "Powerball", "PrimaryNumbers": [1, 5, 10, 20, 30, 40]})",
                      "product \"Powerball\" is not TattsLotto"},
        DrawCheckCase{"a_powerball_shape_in_saturday_lotto", "Saturday Lotto",
                      R"({"PrimaryNumbers": [1, 2, 3, 4, 5, 6, 7], "SecondaryNumbers": [8]})",
                      "7 main numbers where Saturday Lotto draws 6"},
        DrawCheckCase{"main_number_zero", "Saturday Lotto", R"({"PrimaryNumbers": [0, 5, 10, 20, 30, 40]})",
                      "main number 0 is outside 1 to 45"},
        DrawCheckCase{"main_number_too_high", "Saturday Lotto",
                      R"({"PrimaryNumbers": [1, 5, 10, 20, 30, 99]})", "main number 99 is outside 1 to 45"},
        DrawCheckCase{"main_number_negative", "Saturday Lotto",
                      R"({"PrimaryNumbers": [-3, 5, 10, 20, 30, 40]})", "main number -3 is outside 1 to 45"},
        DrawCheckCase{"six_times_the_number_one", "Saturday Lotto",
                      R"({"PrimaryNumbers": [1, 1, 1, 1, 1, 1]})", "number 1 is drawn twice"},
        DrawCheckCase{"a_supplementary_equal_to_a_main_number", "Saturday Lotto",
                      R"({"PrimaryNumbers": [1, 5, 10, 20, 30, 40], "SecondaryNumbers": [5, 8]})",
                      "number 5 is drawn twice"},
        DrawCheckCase{"too_many_supplementaries", "Saturday Lotto",
                      R"({"PrimaryNumbers": [1, 5, 10, 20, 30, 40], "SecondaryNumbers": [7, 8, 9]})",
                      "3 supplementary numbers where Saturday Lotto draws 2"},
        DrawCheckCase{"two_powerballs", "Powerball",
                      R"({"PrimaryNumbers": [3, 12, 19, 24, 28, 33, 35], "SecondaryNumbers": [1, 2]})",
                      "2 Powerball numbers where Powerball draws 1"},
        DrawCheckCase{"powerball_out_of_range", "Powerball",
                      R"({"PrimaryNumbers": [3, 12, 19, 24, 28, 33, 35], "SecondaryNumbers": [21]})",
                      "Powerball number 21 is outside 1 to 20"},
        DrawCheckCase{"powerball_may_equal_a_main_number", "Powerball",
                      R"({"PrimaryNumbers": [3, 12, 19, 24, 28, 33, 35], "SecondaryNumbers": [3]})", ""},
        DrawCheckCase{"negative_draw_number", "Saturday Lotto",
                      R"({"DrawNumber": -7, "PrimaryNumbers": [1, 5, 10, 20, 30, 40]})",
                      "draw number -7 is not positive"},
        DrawCheckCase{"zero_draw_number_as_text", "Saturday Lotto",
                      R"({"DrawNumber": "0", "PrimaryNumbers": [1, 5, 10, 20, 30, 40]})",
                      "draw number 0 is not positive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatestResultFromPayload, FieldsOfTheWrongTypesReadAsMissingNotAsFailures) {
    const Json result =
        to_json(extract_latest_result_from_results_payload(fixture_json("latest_results_wrong_types.json")));
    EXPECT_EQ(result["draw_number"], 4321);
    EXPECT_EQ(result["draw_date"], "");
    EXPECT_EQ(result["draw_display_name"], "");
    EXPECT_EQ(result["main_numbers"], Json::parse("[7, 12, 19, 23]"));
    EXPECT_EQ(result["secondary_numbers"], Json::array());
    EXPECT_FALSE(result.contains("division_one_amount"));
}

TEST(LatestResultFromPayload, WithoutDrawsIsAnEmptyRecord) {
    for (const char* payload : {R"({"Success": true})", R"({"DrawResults": []})",
                                R"({"DrawResults": {"a": 1}})", R"({"DrawResults": null})", "[]"}) {
        EXPECT_EQ(extract_latest_result_from_results_payload(Json::parse(payload)), LatestResult{})
            << payload;
    }
    const Json null_draw =
        to_json(extract_latest_result_from_results_payload(Json::parse(R"({"DrawResults": [null]})")));
    EXPECT_EQ(null_draw["draw_number"], nullptr);
    EXPECT_EQ(null_draw["all_numbers"], Json::array());
}

struct DividendCase {
    const char* name;
    const char* dividends;
    const char* expected;
};

class DivisionOneSummary : public ::testing::TestWithParam<DividendCase> {};

TEST_P(DivisionOneSummary, ComesFromTheFirstDivisionOneEntry) {
    Json draw = Json::parse(std::string("{\"Dividends\": ") + GetParam().dividends + "}");
    EXPECT_EQ(detail::extract_division_one_summary(draw).dump(), Json::parse(GetParam().expected).dump());
}

INSTANTIATE_TEST_SUITE_P(
    Dividends, DivisionOneSummary,
    ::testing::Values(
        DividendCase{
            "winners_times_prize", R"([{"Division": 1, "BlocNumberOfWinners": 2, "BlocDividend": 250.5}])",
            R"({"division_one_winners": 2, "division_one_amount": 250.5, "division_one_total": 501.0})"},
        DividendCase{"no_winners_total_is_prize",
                     R"([{"Division": "1", "BlocNumberOfWinners": 0, "BlocDividend": 9}])",
                     R"({"division_one_winners": 0, "division_one_amount": 9.0, "division_one_total": 9.0})"},
        DividendCase{
            "company_dividend_when_bloc_missing",
            R"([{"Division": 1, "BlocNumberOfWinners": "3", "CompanyDividend": "100"}])",
            R"({"division_one_winners": 3, "division_one_amount": 100.0, "division_one_total": 300.0})"},
        DividendCase{"real_division_does_not_qualify",
                     R"([{"Division": 1.0, "BlocDividend": 1}, {"Division": 1, "BlocDividend": 2}])",
                     R"({"division_one_amount": 2.0, "division_one_total": 2.0})"},
        DividendCase{"first_qualifying_entry_decides_even_empty",
                     R"([{"Division": 1}, {"Division": 1, "BlocDividend": 2}])", "{}"},
        DividendCase{"no_prize_no_total",
                     R"([{"Division": 1, "BlocNumberOfWinners": 4, "BlocDividend": null}])",
                     R"({"division_one_winners": 4})"},
        DividendCase{"entries_of_other_kinds_skipped",
                     R"([null, 5, "1", {"Division": 1, "BlocDividend": 7}])",
                     R"({"division_one_amount": 7.0, "division_one_total": 7.0})"},
        DividendCase{"not_a_list", R"({"Division": 1, "BlocDividend": 7})", "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatestNumbersFromResultsPage, TakesSevenNumbersAfterTheWinningNumbersHeading) {
    const std::string page =
        "<h3>Winning Numbers</h3><div class=\"balls\"><b>5</b><b>11</b><b>17</b><b>22</b><b>30</b><b>36</b>"
        "<b>44</b></div><footer>end</footer>";
    EXPECT_EQ(detail::extract_latest_numbers(page), (Numbers{5, 11, 17, 22, 30, 36, 44}));
}

TEST(LatestNumbersFromResultsPage, FallsBackToTheLaterMarkersAndNeedsAtLeastFour) {
    EXPECT_EQ(detail::extract_latest_numbers(
                  "<div class=\"brand-results-numbers\"><i>1</i><i>2</i><i>3</i><i>4</i>!"),
              (Numbers{1, 2, 3, 4}));
    EXPECT_EQ(detail::extract_latest_numbers("winning numbers <i>1</i><i>2</i><i>3</i>."), Numbers{});
    EXPECT_EQ(detail::extract_latest_numbers("winning numbers 123 4567 <i>1</i>"), Numbers{});
    EXPECT_EQ(detail::extract_latest_numbers(""), Numbers{});
}

TEST(LatestNumbersFromResultsPage, StopsAtMarkupWithDigits) {
    // The "h2" of the next heading holds a digit, which ends the run before the Powerball.
    EXPECT_EQ(detail::extract_latest_numbers(
                  test::read_text_file(test::fixture_path("official/powerball_results.html"))),
              (Numbers{3, 12, 19, 24, 28, 33, 40}));
}

}  // namespace
}  // namespace bv
