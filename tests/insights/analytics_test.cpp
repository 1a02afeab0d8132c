#include "insights/analytics.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

RunResult scored(Numbers numbers, std::optional<int> score) {
    return RunResult{"Game 1", "Game", std::move(numbers), "", {}, score};
}

Numbers flatten(const Draws& draws) {
    Numbers numbers;
    for (const auto& draw : draws)
        numbers.insert(numbers.end(), draw.begin(), draw.end());
    return numbers;
}

Numbers one_to_range(int range) {
    Numbers numbers;
    for (int n = 1; n <= range; ++n)
        numbers.push_back(n);
    return numbers;
}

// Draws 1..count of Saturday-like numbers, each a shifted block so sums differ.
Draws numbered_draws(int count) {
    Draws draws;
    for (int i = 0; i < count; ++i) {
        int base = i % 39;
        draws.push_back({base + 1, base + 2, base + 3, base + 4, base + 5, base + 7});
    }
    return draws;
}

AnalyticsContext context_of(const Draws& draws, const std::vector<RunResult>& results = {}, int range = 45) {
    return build_analytics_context(draws, flatten(draws), results, range);
}

template <typename T>
const T& series(const ChartPanel& panel, std::size_t index = 0) {
    return std::get<T>(panel.series.at(index));
}

std::vector<std::string> tick_labels(const std::optional<std::vector<ChartTick>>& ticks) {
    std::vector<std::string> labels;
    for (const auto& tick : ticks.value())
        labels.push_back(tick.label);
    return labels;
}

// Horizontal bars listed top to bottom as (label, value).
std::vector<std::pair<std::string, double>> bars_top_down(const ChartPanel& panel) {
    const auto& bars = series<BarSeries>(panel);
    std::vector<std::pair<std::string, double>> rows;
    for (std::size_t i = 0; i < bars.positions.size(); ++i) {
        for (const auto& tick : panel.y_axis.ticks.value()) {
            if (tick.position == bars.positions[i])
                rows.emplace_back(tick.label, bars.values[i]);
        }
    }
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < bars.positions.size(); ++i)
        order.emplace_back(-bars.positions[i], i);
    std::sort(order.begin(), order.end());
    std::vector<std::pair<std::string, double>> sorted;
    for (const auto& [position, index] : order)
        sorted.push_back(rows[index]);
    return sorted;
}

TEST(AnalyticsContext, CollectsGeneratedNumbersAndScoresWithoutBonusNumbers) {
    RunResult entry{"My Entry", "Custom Check", {2, 9, 14, 20, 27, 31, 35}, "Powerball", {15}, 65};
    AnalyticsContext context = build_analytics_context({}, {}, {entry, scored({1, 2}, std::nullopt)}, 35);
    EXPECT_EQ(context.generated_numbers, (Numbers{2, 9, 14, 20, 27, 31, 35, 1, 2}));
    EXPECT_EQ(context.scores, (Numbers{65}));
    EXPECT_EQ(context.max_number, 35);
    EXPECT_TRUE(context.has_data);
}

TEST(AnalyticsContext, EmptyContextHasNoData) {
    AnalyticsContext empty = empty_analytics_context();
    EXPECT_EQ(empty.max_number, 1);
    EXPECT_FALSE(empty.has_data);
    EXPECT_TRUE(build_analytics_context({{1, 2}}, {}, {}, 45).historical_draws.size() == 1);
    EXPECT_FALSE(build_analytics_context({{1, 2}}, {}, {}, 45).has_data);
}

TEST(DerivedSeries, FrequencyIgnoresNumbersOutsideTheRange) {
    EXPECT_EQ(number_frequency({0, 1, 3, 3, 4, 5, -2}, 4), (Numbers{1, 0, 2, 1}));
}

TEST(DerivedSeries, DrawsSinceLastSeenCountsBackFromTheNewestDraw) {
    Draws draws = {{1, 2}, {2, 3}, {3, 9}};
    EXPECT_EQ(draws_since_last_seen(draws, 5), (Numbers{2, 1, 0, 3, 3}));
    EXPECT_TRUE(draws_since_last_seen({}, 5).empty());
}

TEST(DerivedSeries, RangeCountsUseRealValuedThirds) {
    EXPECT_EQ(range_counts({15, 16, 31, 32, 47}, 47), (RangeCounts{1, 2, 2}));
    EXPECT_EQ(range_counts({11, 12, 23, 24}, 35), (RangeCounts{1, 2, 1}));
    EXPECT_EQ(range_counts({}, 45), (RangeCounts{}));
}

struct TabCase {
    const char* name;
    const char* tab;
    bool has_context;
    bool has_data;
    std::optional<std::string> message;  // nullopt: the tab's chart
};

class TabFigure : public testing::TestWithParam<TabCase> {};

TEST_P(TabFigure, PlaceholderUnlessTheContextHasDataAndTheTabExists) {
    const auto& c = GetParam();
    AnalyticsContext context = c.has_data ? context_of(numbered_draws(3)) : empty_analytics_context();
    AnalyticsTabFigure shown = analytics_tab_figure(c.tab, c.has_context ? &context : nullptr);
    EXPECT_EQ(shown.is_chart, !c.message.has_value());
    if (c.message) {
        ASSERT_EQ(shown.figure.panels.size(), 1u);
        EXPECT_EQ(shown.figure.panels[0].centered_text, c.message);
        EXPECT_TRUE(shown.figure.panels[0].wrap_centered_text);
        EXPECT_FALSE(shown.figure.panels[0].show_ticks);
        EXPECT_FALSE(shown.figure.tight_layout);
        EXPECT_EQ(shown.figure.width_inches, 5.2);
        EXPECT_EQ(shown.figure.height_inches, 3.6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabFigure,
    testing::Values(TabCase{"no_context", "Overview", false, false, EMPTY_ANALYTICS_MESSAGE},
                    TabCase{"context_without_data", "Trend", true, false, EMPTY_ANALYTICS_MESSAGE},
                    TabCase{"unknown_tab_without_data", "Pies", true, false, EMPTY_ANALYTICS_MESSAGE},
                    TabCase{"unknown_tab", "Pies", true, true, CHART_UNAVAILABLE_MESSAGE},
                    TabCase{"every_known_tab_overview", "Overview", true, true, std::nullopt},
                    TabCase{"every_known_tab_frequency", "Frequency", true, true, std::nullopt},
                    TabCase{"every_known_tab_hot_cold", "Hot/Cold", true, true, std::nullopt},
                    TabCase{"every_known_tab_heatmap", "Heatmap", true, true, std::nullopt},
                    TabCase{"every_known_tab_overdue", "Overdue", true, true, std::nullopt},
                    TabCase{"every_known_tab_trend", "Trend", true, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverviewFigure, FourPanelsOfTheHistoryAndTheRun) {
    Draws draws = {{2, 4, 16, 20, 40, 44}, {1, 3, 17, 22, 31, 38}};
    ChartFigure figure = build_overview_figure(context_of(draws, {scored({1, 2}, 55), scored({3, 4}, 61)}));
    EXPECT_EQ(figure.width_inches, 5.5);
    EXPECT_EQ(figure.height_inches, 4.4);
    EXPECT_EQ(figure.rows, 2);
    EXPECT_EQ(figure.columns, 2);
    ASSERT_EQ(figure.panels.size(), 4u);

    const auto& pie = series<PieSeries>(figure.panels[0]);
    EXPECT_EQ(figure.panels[0].title, "Historical Even / Odd");
    EXPECT_EQ(pie.labels, (std::vector<std::string>{"Even", "Odd"}));
    EXPECT_EQ(pie.values, (std::vector<double>{8, 4}));
    EXPECT_EQ(pie.value_labels, (std::vector<std::string>{"67%", "33%"}));
    EXPECT_EQ(pie.colors, (std::vector<std::string>{CHART_ACCENT, CHART_GOLD}));

    const auto& spread = series<BarSeries>(figure.panels[1]);
    EXPECT_EQ(figure.panels[1].title, "Historical Range Spread");
    EXPECT_EQ(spread.values, (std::vector<double>{4, 4, 4}));
    EXPECT_EQ(tick_labels(figure.panels[1].x_axis.ticks), (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(spread.colors, (std::vector<std::string>{CHART_ACCENT, CHART_GOLD, CHART_GREEN}));

    const auto& scores = series<BarSeries>(figure.panels[2]);
    EXPECT_EQ(figure.panels[2].title, "Current Run Scores");
    EXPECT_EQ(scores.positions, (std::vector<double>{1, 2}));
    EXPECT_EQ(tick_labels(figure.panels[2].x_axis.ticks), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(scores.values, (std::vector<double>{55, 61}));

    const auto& sums = series<LineSeries>(figure.panels[3]);
    EXPECT_EQ(figure.panels[3].title, "Recent Draw Sum Trend");
    EXPECT_EQ(sums.y, (std::vector<double>{126, 112}));
    EXPECT_EQ(sums.marker, LineMarker::Circle);
}

TEST(OverviewFigure, PieOfAHistoryWithoutOddNumbersStillHasAnOddWedge) {
    ChartFigure figure = build_overview_figure(context_of({{2, 4, 6}}));
    const auto& pie = series<PieSeries>(figure.panels[0]);
    EXPECT_EQ(pie.values, (std::vector<double>{3, 1}));
    EXPECT_EQ(pie.value_labels, (std::vector<std::string>{"75%", "25%"}));
}

TEST(OverviewFigure, RecentSumsKeepTheLastTwentyDrawsOldestFirst) {
    Draws draws = numbered_draws(25);
    ChartFigure figure = build_overview_figure(context_of(draws));
    const auto& sums = series<LineSeries>(figure.panels[3]);
    ASSERT_EQ(sums.y.size(), 20u);
    EXPECT_EQ(sums.y.front(), 6 * 5 + 22);
    EXPECT_EQ(sums.x.back(), 20);
}

TEST(OverviewFigure, WithoutDrawsShowsTopGeneratedNumbersInFirstAppearanceOrder) {
    std::vector<RunResult> results = {scored({9, 3, 12, 1, 7, 8, 40}, 50), scored({3, 9, 12, 12, 5}, 40)};
    AnalyticsContext context = build_analytics_context({}, one_to_range(45), results, 45);
    ChartFigure figure = build_overview_figure(context);
    const ChartPanel& panel = figure.panels[3];
    EXPECT_EQ(panel.title, "Top Generated Numbers");
    EXPECT_EQ(tick_labels(panel.x_axis.ticks), (std::vector<std::string>{"12", "9", "3", "1", "7", "8"}));
    EXPECT_EQ(series<BarSeries>(panel).values, (std::vector<double>{3, 2, 2, 1, 1, 1}));
    EXPECT_EQ(series<BarSeries>(panel).colors.front(), CHART_HOT);
}

TEST(OverviewFigure, WithoutScoresOrTrendDataShowsCentredTexts) {
    AnalyticsContext context = build_analytics_context({}, one_to_range(45), {}, 45);
    ChartFigure figure = build_overview_figure(context);
    EXPECT_EQ(figure.panels[2].centered_text, "No scored lines");
    EXPECT_EQ(figure.panels[3].centered_text, "No trend data");
    EXPECT_FALSE(figure.panels[3].show_ticks);
    EXPECT_TRUE(figure.tight_layout);
}

TEST(FrequencyFigure, ColoursHotAndColdBarsAndAddsTheRunLine) {
    Draws draws = {{1, 2, 3}, {1, 2, 4}, {1, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    ChartFigure figure = build_frequency_figure(context_of(draws, {scored({1, 1, 50}, 3)}, 14));
    const ChartPanel& panel = figure.panels.at(0);
    const auto& bars = series<BarSeries>(panel);
    ASSERT_EQ(bars.values.size(), 14u);
    EXPECT_EQ(bars.values[0], 3);
    EXPECT_EQ(bars.values[13], 0);
    EXPECT_EQ(bars.opacity, 0.85);
    EXPECT_EQ(bars.legend_label, "Historical");
    // hot (6): 1 2 3 4 5 6; cold (6): 3 4 5 6 7 8, so 7 and 8 are cold, 9.. ordinary
    EXPECT_EQ(bars.colors[0], CHART_HOT);
    EXPECT_EQ(bars.colors[5], CHART_HOT);
    EXPECT_EQ(bars.colors[6], CHART_COLD);
    EXPECT_EQ(bars.colors[8], CHART_ACCENT);
    const auto& line = series<LineSeries>(panel, 1);
    EXPECT_EQ(line.y[0], 2);
    EXPECT_EQ(line.line_width, 2);
    EXPECT_EQ(line.color, CHART_GOLD);
    EXPECT_EQ(line.legend_label, "Current run");
    EXPECT_TRUE(panel.legend.has_value());
    EXPECT_EQ(panel.title, "Number Frequency");
}

TEST(FrequencyFigure, NoRunLineWhenNoGeneratedNumberIsInRange) {
    ChartFigure figure = build_frequency_figure(context_of({{1, 2}}, {scored({46, 0}, 3)}));
    EXPECT_EQ(figure.panels[0].series.size(), 1u);
}

TEST(FrequencyFigure, FallbackHistoryGivesFlatBars) {
    ChartFigure figure = build_frequency_figure(build_analytics_context({}, one_to_range(45), {}, 45));
    const auto& bars = series<BarSeries>(figure.panels[0]);
    EXPECT_EQ(bars.values, std::vector<double>(45, 1.0));
}

TEST(HotColdFigure, RanksByCountWithFirstAppearanceBreakingTies) {
    Numbers history = {9, 3, 12, 1, 9, 3, 12, 12, 5, 6, 7, 8};
    AnalyticsContext context = build_analytics_context({}, history, {}, 45);
    ChartFigure figure = build_hot_cold_figure(context);
    ASSERT_EQ(figure.panels.size(), 2u);
    EXPECT_EQ(figure.panels[0].title, "Hot Numbers");
    using Rows = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(bars_top_down(figure.panels[0]),
              (Rows{{"12", 3}, {"9", 2}, {"3", 2}, {"1", 1}, {"5", 1}, {"6", 1}}));
    EXPECT_EQ(figure.panels[1].title, "Cold Numbers");
    EXPECT_EQ(bars_top_down(figure.panels[1]),
              (Rows{{"1", 1}, {"5", 1}, {"6", 1}, {"7", 1}, {"8", 1}, {"9", 2}}));
    EXPECT_EQ(series<BarSeries>(figure.panels[1]).orientation, BarOrientation::Horizontal);
}

TEST(HotColdFigure, WithoutNumbersShowsCentredTexts) {
    ChartFigure figure = build_hot_cold_figure(build_analytics_context({}, {}, {scored({1}, 1)}, 45));
    EXPECT_EQ(figure.panels[0].centered_text, "No hot data");
    EXPECT_EQ(figure.panels[1].centered_text, "No cold data");
}

TEST(HeatmapFigure, OneRowPerRecentDrawOldestAtTheTop) {
    Draws draws = {{1, 2}, {3, 4}, {5, 46}, {6, 7}, {8, 9}};
    ChartFigure figure = build_heatmap_figure(context_of(draws));
    const ChartPanel& panel = figure.panels.at(0);
    const auto& image = series<CellImage>(panel);
    ASSERT_EQ(image.rows.size(), 5u);
    EXPECT_EQ(image.rows[0].size(), 45u);
    EXPECT_EQ(image.rows[0][0], 1.0);
    EXPECT_EQ(image.rows[2][4], 1.0);
    EXPECT_EQ(std::count(image.rows[2].begin(), image.rows[2].end(), 1.0), 1);
    EXPECT_EQ(image.color_map, "YlOrRd");
    EXPECT_EQ(tick_labels(panel.y_axis.ticks), (std::vector<std::string>{"D1", "D2", "D3", "D4", "D5"}));
    EXPECT_EQ(panel.title, "Recent Draw Heatmap");
}

TEST(HeatmapFigure, KeepsTheLastFifteenDraws) {
    Draws draws = numbered_draws(18);
    ChartFigure figure = build_heatmap_figure(context_of(draws));
    const auto& image = series<CellImage>(figure.panels[0]);
    ASSERT_EQ(image.rows.size(), 15u);
    EXPECT_EQ(image.rows[0][3], 1.0);  // draw 4 starts at number 4
}

struct HeatmapTickCase {
    const char* name;
    int range;
    std::vector<std::string> labels;
};

class HeatmapColumnTicks : public testing::TestWithParam<HeatmapTickCase> {};

TEST_P(HeatmapColumnTicks, StepIsATenthOfTheRange) {
    const auto& c = GetParam();
    ChartFigure figure = build_heatmap_figure(context_of({{1}}, {}, c.range));
    const ChartPanel& panel = figure.panels[0];
    EXPECT_EQ(tick_labels(panel.x_axis.ticks), c.labels);
    EXPECT_EQ(panel.x_axis.ticks->front().position, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, HeatmapColumnTicks,
    testing::Values(
        HeatmapTickCase{
            "range_45", 45, {"1", "5", "9", "13", "17", "21", "25", "29", "33", "37", "41", "45"}},
        HeatmapTickCase{
            "range_47", 47, {"1", "5", "9", "13", "17", "21", "25", "29", "33", "37", "41", "45"}},
        HeatmapTickCase{
            "range_35", 35, {"1", "4", "7", "10", "13", "16", "19", "22", "25", "28", "31", "34"}},
        HeatmapTickCase{"range_44", 44, {"1", "5", "9", "13", "17", "21", "25", "29", "33", "37", "41"}},
        HeatmapTickCase{"range_below_ten_steps_by_one", 4, {"1", "2", "3", "4"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverdueFigure, TiesListAscendingAndUnseenNumbersCarryTheDrawCount) {
    // 12 numbers, 3 draws: 1..4 newest (0), 5..8 one back, 9 and 10 two back, 11 and 12 never.
    Draws draws = {{9, 10}, {5, 6, 7, 8}, {1, 2, 3, 4}};
    ChartFigure figure = build_overdue_figure(context_of(draws, {}, 12));
    using Rows = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(bars_top_down(figure.panels.at(0)), (Rows{{"11", 3},
                                                        {"12", 3},
                                                        {"9", 2},
                                                        {"10", 2},
                                                        {"5", 1},
                                                        {"6", 1},
                                                        {"7", 1},
                                                        {"8", 1},
                                                        {"1", 0},
                                                        {"2", 0}}));
    EXPECT_EQ(figure.panels[0].title, "Most Overdue Numbers");
    EXPECT_EQ(figure.panels[0].x_axis.label, "Draws Since Last Seen");
    EXPECT_EQ(series<BarSeries>(figure.panels[0]).colors.front(), CHART_GOLD);
}

TEST(OverdueFigure, WithoutDrawsShowsCentredText) {
    AnalyticsContext context = build_analytics_context({}, one_to_range(45), {}, 45);
    EXPECT_EQ(build_overdue_figure(context).panels.at(0).centered_text, "No overdue data available");
    EXPECT_EQ(build_heatmap_figure(context).panels.at(0).centered_text,
              "No historical draw matrix available");
}

struct TrendTickCase {
    const char* name;
    int draws;
    std::vector<std::string> labels;
};

class TrendTicks : public testing::TestWithParam<TrendTickCase> {};

TEST_P(TrendTicks, StepIsAFifthOfThePointsAndTheLastPointIsAlwaysTicked) {
    const auto& c = GetParam();
    ChartFigure figure = build_trend_figure(context_of(numbered_draws(c.draws)));
    ASSERT_EQ(figure.panels.size(), 2u);
    for (const auto& panel : figure.panels)
        EXPECT_EQ(tick_labels(panel.x_axis.ticks), c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TrendTicks,
    testing::Values(TrendTickCase{"twenty_points", 20, {"1", "5", "9", "13", "17", "20"}},
                    TrendTickCase{"more_draws_than_twenty", 31, {"1", "5", "9", "13", "17", "20"}},
                    TrendTickCase{"twelve_points", 12, {"1", "3", "5", "7", "9", "11", "12"}},
                    TrendTickCase{"seven_points_every_draw", 7, {"1", "2", "3", "4", "5", "6", "7"}},
                    TrendTickCase{"one_point", 1, {"1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrendFigure, SumsAndOddCountsWithItsOwnGridAndLayout) {
    Draws draws = {{1, 3, 5, 8}, {2, 4, 6, 9}};
    ChartFigure figure = build_trend_figure(context_of(draws));
    EXPECT_EQ(figure.width_inches, 6.1);
    EXPECT_EQ(figure.height_inches, 3.2);
    EXPECT_EQ(figure.layout_padding, 1.4);
    EXPECT_EQ(figure.panel_gap, 1.6);
    EXPECT_EQ(figure.panels[0].title, "Recent Draw Sums");
    EXPECT_EQ(series<LineSeries>(figure.panels[0]).y, (std::vector<double>{17, 21}));
    EXPECT_EQ(figure.panels[1].title, "Odd Numbers Per Draw");
    EXPECT_EQ(figure.panels[1].y_axis.label, "Odd Count");
    EXPECT_EQ(series<LineSeries>(figure.panels[1]).y, (std::vector<double>{3, 1}));
    EXPECT_EQ(series<LineSeries>(figure.panels[1]).color, CHART_GREEN);
    EXPECT_EQ(figure.panels[1].grid.color, "#334155");
    EXPECT_EQ(figure.panels[1].grid.opacity, 0.22);
    EXPECT_EQ(figure.panels[1].grid.width, 0.8);
}

TEST(TrendFigure, WithoutDrawsBothPanelsShowTheTextWithTheOrdinaryLayout) {
    ChartFigure figure = build_trend_figure(build_analytics_context({}, one_to_range(45), {}, 45));
    ASSERT_EQ(figure.panels.size(), 2u);
    for (const auto& panel : figure.panels)
        EXPECT_EQ(panel.centered_text, "No trend data available");
    EXPECT_TRUE(figure.tight_layout);
    EXPECT_FALSE(figure.layout_padding);
}

TEST(AnalyticsSnapshot, ListsHistoryHotColdOverdueRunAndExtraLines) {
    Draws draws = {{1, 2, 3}, {4, 5, 6}};
    std::vector<RunResult> results = {scored({1, 2, 3, 4, 5, 6}, 40),
                                      scored({7, 8, 9, 10, 11, 12, 13, 14}, 50)};
    std::string text = build_analytics_snapshot(
        "Saturday Lotto", flatten(draws), draws, {12, 3}, {44}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, results,
        {"Checked entry score: 40/100", "Latest official hits: 2/6 main"});
    EXPECT_EQ(text,
              "Game: Saturday Lotto\n"
              "History numbers loaded: 6\n"
              "Historical draws loaded: 2\n"
              "Hot: 12 03\n"
              "Cold: 44\n"
              "Overdue: 01 02 03 04 05 06 07 08\n"
              "Current generated numbers: 14\n"
              "Checked entry score: 40/100\n"
              "Latest official hits: 2/6 main");
}

TEST(AnalyticsSnapshot, EmptyListsAndNoCurrentResults) {
    EXPECT_EQ(build_analytics_snapshot("Powerball", {}, {}, {}, {}, {}, {}),
              "Game: Powerball\n"
              "History numbers loaded: 0\n"
              "Historical draws loaded: 0\n"
              "Hot: unavailable\n"
              "Cold: unavailable\n"
              "Overdue: none from recent draw window");
}

}  // namespace
}  // namespace bv
