#include "official/dividends.h"

#include <gtest/gtest.h>

#include <string>

#include "official/latest_results.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

struct DividendCase {
    const char* name;
    const char* dividends;  // the draw's "Dividends" value
    const char* expected;   // the record's "dividends"
};

class DividendsOfADraw : public testing::TestWithParam<DividendCase> {};

TEST_P(DividendsOfADraw, AreKeptPerDivisionInTheServicesOrder) {
    const Json draw = Json::parse(std::string(R"({"Dividends": )") + GetParam().dividends + "}");
    EXPECT_EQ(to_json(extract_dividends(draw)), Json::parse(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DividendsOfADraw,
    testing::Values(
        DividendCase{"bloc_values_in_order",
                     R"([{"Division": 3, "BlocNumberOfWinners": 12, "BlocDividend": 6543.1},
                         {"Division": 1, "BlocNumberOfWinners": 0, "BlocDividend": 0}])",
                     R"([{"division": 3, "winners": 12, "dividend": 6543.1},
                         {"division": 1, "winners": 0, "dividend": 0.0}])"},
        DividendCase{"texts_and_the_company_dividend",
                     R"([{"Division": "4", "BlocNumberOfWinners": " 15 ", "CompanyDividend": "50.25"}])",
                     R"([{"division": 4, "winners": 15, "dividend": 50.25}])"},
        DividendCase{"unreadable_values_become_null",
                     R"([{"Division": 2, "BlocNumberOfWinners": "many", "BlocDividend": -5},
                         {"Division": 5, "BlocNumberOfWinners": -1, "BlocDividend": "lots"}])",
                     R"([{"division": 2, "winners": null, "dividend": null},
                         {"division": 5, "winners": null, "dividend": null}])"},
        DividendCase{"entries_without_a_usable_division_are_left_out",
                     R"([{"Division": 0, "BlocDividend": 1}, {"Division": 21, "BlocDividend": 1},
                         {"BlocDividend": 1}, "Division 1", {"Division": "one", "BlocDividend": 1}])",
                     "[]"},
        DividendCase{"a_repeated_division_keeps_its_first_entry",
                     R"([{"Division": 6, "BlocDividend": 12.5}, {"Division": 6, "BlocDividend": 99}])",
                     R"([{"division": 6, "winners": null, "dividend": 12.5}])"},
        DividendCase{"not_a_list", R"({"Division": 1})", "[]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DividendsOfADraw, StopAfterThirtyTwoEntries) {
    Json list = Json::array();
    for (int i = 0; i < 40; ++i)
        list.push_back({{"Division", i % 20 + 1}, {"BlocDividend", i}});
    Json draw = Json::object();
    draw["Dividends"] = list;
    EXPECT_EQ(extract_dividends(draw).size(), 20u);
    for (auto& entry : list)
        entry["Division"] = 7;
    list[31]["Division"] = 8;
    list[32]["Division"] = 9;
    draw["Dividends"] = list;
    EXPECT_EQ(extract_dividends(draw).size(), 2u);
}

TEST(LatestResultDividends, AreInTheRecordOnlyWhenTheServiceGivesThem) {
    const Json payload =
        Json::parse(test::read_text_file(test::fixture_path("official/latest_results_powerball.json")));
    const Json with = to_json(extract_latest_result_from_results_payload(payload));
    EXPECT_EQ(with["dividends"], Json::parse(R"([{"division": 2, "winners": 5, "dividend": 1000.0},
                                                 {"division": 1, "winners": 2, "dividend": 250.5}])"));
    Json bare = payload;
    bare["DrawResults"][0].erase("Dividends");
    const Json without = to_json(extract_latest_result_from_results_payload(bare));
    EXPECT_FALSE(without.contains("dividends"));
    EXPECT_EQ(without["main_numbers"], with["main_numbers"]);
}

}  // namespace
}  // namespace bv
