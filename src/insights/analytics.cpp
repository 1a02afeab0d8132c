#include "insights/analytics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "common/text.h"
#include "engine/game_rules.h"
#include "engine/scoring.h"

namespace bv {
namespace {

constexpr std::size_t RECENT_SUM_DRAWS = 20;
constexpr std::size_t HEATMAP_DRAWS = 15;
constexpr std::size_t TOP_NUMBERS = 6;
constexpr std::size_t OVERDUE_BARS = 10;
constexpr std::size_t SNAPSHOT_OVERDUE_SHOWN = 8;

struct NumberCount {
    int number = 0;
    int count = 0;
};

// Distinct numbers with their counts, in the order of first appearance: that order
// breaks every tie between equal counts.
std::vector<NumberCount> counts_by_first_appearance(const Numbers& numbers) {
    std::vector<NumberCount> counts;
    std::unordered_map<int, std::size_t> slot;
    slot.reserve(128);
    for (int number : numbers) {
        auto [it, inserted] = slot.try_emplace(number, counts.size());
        if (inserted)
            counts.push_back({number, 0});
        ++counts[it->second].count;
    }
    return counts;
}

std::vector<NumberCount> most_frequent(std::vector<NumberCount> counts, std::size_t n) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const NumberCount& a, const NumberCount& b) { return a.count > b.count; });
    counts.resize(std::min(counts.size(), n));
    return counts;
}

std::vector<NumberCount> least_frequent(std::vector<NumberCount> counts, std::size_t n) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const NumberCount& a, const NumberCount& b) { return a.count < b.count; });
    counts.resize(std::min(counts.size(), n));
    return counts;
}

Draws last_draws(const Draws& draws, std::size_t n) {
    auto first = draws.size() > n ? draws.end() - static_cast<long>(n) : draws.begin();
    return Draws(first, draws.end());
}

int sum_of(const Numbers& numbers) {
    int sum = 0;
    for (int number : numbers)
        sum += number;
    return sum;
}

int odd_count_of(const Numbers& numbers) {
    return static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](int n) { return n % 2 != 0; }));
}

std::vector<double> one_to(std::size_t n) {
    std::vector<double> x;
    for (std::size_t i = 1; i <= n; ++i)
        x.push_back(static_cast<double>(i));
    return x;
}

ChartPanel panel_at(int row, int column) {
    ChartPanel panel;
    panel.row = row;
    panel.column = column;
    return panel;
}

ChartPanel text_panel(int row, int column, std::string text) {
    ChartPanel panel = panel_at(row, column);
    panel.centered_text = std::move(text);
    panel.show_ticks = false;
    return panel;
}

ChartFigure figure_of(double width, double height, int rows, int columns) {
    ChartFigure figure;
    figure.width_inches = width;
    figure.height_inches = height;
    figure.rows = rows;
    figure.columns = columns;
    return figure;
}

// Horizontal bars, the first entry at the top, labelled with the plain number.
void add_ranked_bars(ChartPanel& panel, const std::vector<NumberCount>& ranked, const char* color) {
    BarSeries bars;
    bars.orientation = BarOrientation::Horizontal;
    std::vector<ChartTick> ticks;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        double position = static_cast<double>(ranked.size() - 1 - i);
        bars.positions.push_back(position);
        bars.values.push_back(ranked[i].count);
        bars.colors.emplace_back(color);
        ticks.push_back({position, std::to_string(ranked[i].number)});
    }
    panel.series.emplace_back(std::move(bars));
    panel.y_axis.ticks = std::move(ticks);
}

std::string percent_label(double value, double total) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f%%", value / total * 100.0);
    return buffer;
}

ChartPanel even_odd_panel(const Numbers& numbers) {
    ChartPanel panel = panel_at(0, 0);
    panel.title = "Historical Even / Odd";
    panel.show_ticks = false;
    int even =
        static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](int n) { return n % 2 == 0; }));
    int odd = static_cast<int>(numbers.size()) - even;
    // A zero count is drawn as 1 so that both wedges always show.
    double even_size = std::max(even, 1);
    double odd_size = std::max(odd, 1);
    PieSeries pie;
    pie.labels = {"Even", "Odd"};
    pie.values = {even_size, odd_size};
    pie.colors = {CHART_ACCENT, CHART_GOLD};
    pie.value_labels = {percent_label(even_size, even_size + odd_size),
                        percent_label(odd_size, even_size + odd_size)};
    panel.series.emplace_back(std::move(pie));
    return panel;
}

ChartPanel range_spread_panel(const AnalyticsContext& context) {
    ChartPanel panel = panel_at(0, 1);
    panel.title = "Historical Range Spread";
    panel.y_axis.label = "Hits";
    RangeCounts counts = range_counts(context.historical_numbers, context.max_number);
    BarSeries bars;
    bars.positions = {0, 1, 2};
    bars.values = {static_cast<double>(counts.low), static_cast<double>(counts.mid),
                   static_cast<double>(counts.high)};
    bars.colors = {CHART_ACCENT, CHART_GOLD, CHART_GREEN};
    panel.series.emplace_back(std::move(bars));
    panel.x_axis.ticks = std::vector<ChartTick>{{0, "Low"}, {1, "Mid"}, {2, "High"}};
    return panel;
}

ChartPanel run_scores_panel(const AnalyticsContext& context) {
    if (context.scores.empty())
        return text_panel(1, 0, "No scored lines");
    ChartPanel panel = panel_at(1, 0);
    panel.title = "Current Run Scores";
    panel.x_axis.label = "Line";
    panel.y_axis.label = "Score";
    BarSeries bars;
    bars.positions = one_to(context.scores.size());
    for (int score : context.scores) {
        bars.values.push_back(score);
        bars.colors.emplace_back(CHART_GREEN);
    }
    // Every line is labelled: a value axis would label every second one from six lines on.
    std::vector<ChartTick> ticks;
    for (double position : bars.positions)
        ticks.push_back({position, std::to_string(static_cast<int>(position))});
    panel.x_axis.ticks = std::move(ticks);
    panel.series.emplace_back(std::move(bars));
    return panel;
}

ChartPanel top_generated_panel(const AnalyticsContext& context) {
    if (context.generated_numbers.empty())
        return text_panel(1, 1, "No trend data");
    ChartPanel panel = panel_at(1, 1);
    panel.title = "Top Generated Numbers";
    panel.y_axis.label = "Hits";
    auto top = most_frequent(counts_by_first_appearance(context.generated_numbers), TOP_NUMBERS);
    BarSeries bars;
    std::vector<ChartTick> ticks;
    for (std::size_t i = 0; i < top.size(); ++i) {
        bars.positions.push_back(static_cast<double>(i));
        bars.values.push_back(top[i].count);
        bars.colors.emplace_back(CHART_HOT);
        ticks.push_back({static_cast<double>(i), std::to_string(top[i].number)});
    }
    panel.series.emplace_back(std::move(bars));
    panel.x_axis.ticks = std::move(ticks);
    return panel;
}

ChartPanel recent_sums_panel(const AnalyticsContext& context) {
    if (context.historical_draws.empty())
        return top_generated_panel(context);
    ChartPanel panel = panel_at(1, 1);
    panel.title = "Recent Draw Sum Trend";
    panel.x_axis.label = "Recent Draw";
    panel.y_axis.label = "Sum";
    Draws recent = last_draws(context.historical_draws, RECENT_SUM_DRAWS);
    LineSeries line;
    line.x = one_to(recent.size());
    for (const auto& draw : recent)
        line.y.push_back(sum_of(draw));
    line.color = CHART_ACCENT;
    line.marker = LineMarker::Circle;
    panel.series.emplace_back(std::move(line));
    return panel;
}

const char* frequency_bar_color(int number, const Numbers& hot, const Numbers& cold) {
    if (std::find(hot.begin(), hot.end(), number) != hot.end())
        return CHART_HOT;
    if (std::find(cold.begin(), cold.end(), number) != cold.end())
        return CHART_COLD;
    return CHART_ACCENT;
}

bool any_in_range(const Numbers& numbers, int max_number) {
    return std::any_of(numbers.begin(), numbers.end(), [&](int n) { return n >= 1 && n <= max_number; });
}

ChartPanel ranked_panel(int column, const Numbers& numbers, bool hot) {
    auto counts = counts_by_first_appearance(numbers);
    if (counts.empty())
        return text_panel(0, column, hot ? "No hot data" : "No cold data");
    ChartPanel panel = panel_at(0, column);
    panel.title = hot ? "Hot Numbers" : "Cold Numbers";
    auto ranked =
        hot ? most_frequent(std::move(counts), TOP_NUMBERS) : least_frequent(std::move(counts), TOP_NUMBERS);
    add_ranked_bars(panel, ranked, hot ? CHART_HOT : CHART_COLD);
    return panel;
}

std::vector<ChartTick> heatmap_column_ticks(int max_number) {
    int step = std::max(1, max_number / 10);
    std::vector<ChartTick> ticks;
    for (int column = 0; column < max_number; column += step) {
        ticks.push_back({static_cast<double>(column), std::to_string(column + 1)});
    }
    return ticks;
}

std::vector<ChartTick> trend_ticks(int n) {
    int step = std::max(1, n / 5);
    std::vector<ChartTick> ticks;
    for (int x = 1; x <= n; x += step)
        ticks.push_back({static_cast<double>(x), std::to_string(x)});
    if (ticks.empty() || ticks.back().position != n)
        ticks.push_back({static_cast<double>(n), std::to_string(n)});
    return ticks;
}

ChartPanel trend_panel(int column, const std::vector<double>& values, const char* color, const char* title,
                       const char* y_label, const std::vector<ChartTick>& ticks) {
    ChartPanel panel = panel_at(0, column);
    panel.title = title;
    panel.x_axis.label = "Recent Draw";
    panel.y_axis.label = y_label;
    panel.x_axis.ticks = ticks;
    LineSeries line;
    line.x = one_to(values.size());
    line.y = values;
    line.color = color;
    line.marker = LineMarker::Circle;
    panel.series.emplace_back(std::move(line));
    return panel;
}

void use_trend_grid(ChartPanel& panel) {
    panel.grid.color = "#334155";
    panel.grid.opacity = 0.22;
    panel.grid.width = 0.8;
}

}  // namespace

AnalyticsContext build_analytics_context(const Draws& draws, const Numbers& historical_numbers,
                                         const std::vector<RunResult>& results, int max_number) {
    AnalyticsContext context;
    context.historical_draws = draws;
    context.historical_numbers = historical_numbers;
    for (const auto& result : results) {
        context.generated_numbers.insert(context.generated_numbers.end(), result.numbers.begin(),
                                         result.numbers.end());
        if (result.score)
            context.scores.push_back(*result.score);
    }
    context.max_number = max_number;
    context.has_data = !context.historical_numbers.empty() || !context.generated_numbers.empty();
    return context;
}

AnalyticsContext empty_analytics_context() {
    return build_analytics_context({}, {}, {}, 1);
}

Numbers number_frequency(const Numbers& numbers, int max_number) {
    Numbers counts(static_cast<std::size_t>(std::max(max_number, 0)), 0);
    for (int number : numbers) {
        if (number >= 1 && number <= max_number)
            ++counts[static_cast<std::size_t>(number - 1)];
    }
    return counts;
}

Numbers draws_since_last_seen(const Draws& draws, int max_number) {
    if (draws.empty())
        return {};
    const int draw_count = static_cast<int>(draws.size());
    Numbers since(static_cast<std::size_t>(std::max(max_number, 0)), draw_count);
    for (int index = 0; index < draw_count; ++index) {
        for (int number : draws[static_cast<std::size_t>(index)]) {
            if (number >= 1 && number <= max_number)
                since[static_cast<std::size_t>(number - 1)] = draw_count - 1 - index;
        }
    }
    return since;
}

RangeCounts range_counts(const Numbers& numbers, int max_number) {
    RangeCounts counts;
    for (int number : numbers) {
        int band = number_band(number, max_number);
        ++(band == 0 ? counts.low : band == 1 ? counts.mid : counts.high);
    }
    return counts;
}

ChartFigure build_overview_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(5.5, 4.4, 2, 2);
    figure.panels.push_back(even_odd_panel(context.historical_numbers));
    figure.panels.push_back(range_spread_panel(context));
    figure.panels.push_back(run_scores_panel(context));
    figure.panels.push_back(recent_sums_panel(context));
    return figure;
}

ChartFigure build_frequency_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(5.5, 3.8, 1, 1);
    ChartPanel panel = panel_at(0, 0);
    auto [hot, cold] = get_hot_cold(context.historical_numbers, 6);
    Numbers frequency = number_frequency(context.historical_numbers, context.max_number);
    BarSeries bars;
    bars.positions = one_to(frequency.size());
    bars.opacity = 0.85;
    bars.legend_label = "Historical";
    // Hot and cold bars stand out by colour; the legend says what each colour means.
    bars.color_labels = {{CHART_ACCENT, "Historical"}, {CHART_HOT, "Hot"}, {CHART_COLD, "Cold"}};
    for (std::size_t i = 0; i < frequency.size(); ++i) {
        bars.values.push_back(frequency[i]);
        bars.colors.emplace_back(frequency_bar_color(static_cast<int>(i) + 1, hot, cold));
    }
    panel.series.emplace_back(std::move(bars));
    if (any_in_range(context.generated_numbers, context.max_number)) {
        Numbers generated = number_frequency(context.generated_numbers, context.max_number);
        LineSeries line;
        line.x = one_to(generated.size());
        line.y.assign(generated.begin(), generated.end());
        line.color = CHART_GOLD;
        line.line_width = 2;
        line.legend_label = "Current run";
        panel.series.emplace_back(std::move(line));
    }
    panel.title = "Number Frequency";
    panel.x_axis.label = "Number";
    panel.y_axis.label = "Hits";
    panel.legend = ChartLegend{};
    figure.panels.push_back(std::move(panel));
    return figure;
}

ChartFigure build_hot_cold_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(5.5, 3.8, 1, 2);
    figure.panels.push_back(ranked_panel(0, context.historical_numbers, true));
    figure.panels.push_back(ranked_panel(1, context.historical_numbers, false));
    return figure;
}

ChartFigure build_heatmap_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(5.5, 3.8, 1, 1);
    Draws recent = last_draws(context.historical_draws, HEATMAP_DRAWS);
    if (recent.empty()) {
        figure.panels.push_back(text_panel(0, 0, "No historical draw matrix available"));
        return figure;
    }
    const std::size_t columns = static_cast<std::size_t>(std::max(context.max_number, 0));
    CellImage image;
    std::vector<ChartTick> row_ticks;
    for (std::size_t row = 0; row < recent.size(); ++row) {
        std::vector<double> cells(columns, 0.0);
        for (int number : recent[row]) {
            if (number >= 1 && number <= context.max_number)
                cells[static_cast<std::size_t>(number - 1)] = 1.0;
        }
        image.rows.push_back(std::move(cells));
        row_ticks.push_back({static_cast<double>(row), "D" + std::to_string(row + 1)});
    }
    ChartPanel panel = panel_at(0, 0);
    panel.series.emplace_back(std::move(image));
    panel.title = "Recent Draw Heatmap";
    panel.x_axis.label = "Number";
    panel.y_axis.label = "Recent Draw";
    panel.x_axis.ticks = heatmap_column_ticks(context.max_number);
    panel.y_axis.ticks = std::move(row_ticks);
    figure.panels.push_back(std::move(panel));
    return figure;
}

ChartFigure build_overdue_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(5.5, 3.8, 1, 1);
    Numbers since = draws_since_last_seen(context.historical_draws, context.max_number);
    if (since.empty()) {
        figure.panels.push_back(text_panel(0, 0, "No overdue data available"));
        return figure;
    }
    std::vector<NumberCount> ranked;
    for (std::size_t i = 0; i < since.size(); ++i)
        ranked.push_back({static_cast<int>(i) + 1, since[i]});
    ranked = most_frequent(std::move(ranked), OVERDUE_BARS);
    ChartPanel panel = panel_at(0, 0);
    add_ranked_bars(panel, ranked, CHART_GOLD);
    panel.title = "Most Overdue Numbers";
    panel.x_axis.label = "Draws Since Last Seen";
    figure.panels.push_back(std::move(panel));
    return figure;
}

ChartFigure build_trend_figure(const AnalyticsContext& context) {
    ChartFigure figure = figure_of(6.1, 3.2, 1, 2);
    if (context.historical_draws.empty()) {
        for (int column = 0; column < 2; ++column) {
            ChartPanel panel = text_panel(0, column, "No trend data available");
            use_trend_grid(panel);
            figure.panels.push_back(std::move(panel));
        }
        return figure;
    }
    Draws recent = last_draws(context.historical_draws, RECENT_SUM_DRAWS);
    std::vector<double> sums;
    std::vector<double> odd_counts;
    for (const auto& draw : recent) {
        sums.push_back(sum_of(draw));
        odd_counts.push_back(odd_count_of(draw));
    }
    auto ticks = trend_ticks(static_cast<int>(recent.size()));
    figure.panels.push_back(trend_panel(0, sums, CHART_ACCENT, "Recent Draw Sums", "Sum", ticks));
    figure.panels.push_back(
        trend_panel(1, odd_counts, CHART_GREEN, "Odd Numbers Per Draw", "Odd Count", ticks));
    for (auto& panel : figure.panels)
        use_trend_grid(panel);
    figure.layout_padding = 1.4;
    figure.panel_gap = 1.6;
    return figure;
}

namespace {

// Each tab's figure, in CHART_TABS order.
constexpr auto TAB_FIGURES = std::to_array<ChartFigure (*)(const AnalyticsContext&)>({
    build_overview_figure,
    build_frequency_figure,
    build_hot_cold_figure,
    build_heatmap_figure,
    build_overdue_figure,
    build_trend_figure,
});
static_assert(TAB_FIGURES.size() == CHART_TABS.size(), "one figure per chart tab");

}  // namespace

std::optional<ChartFigure> build_analytics_figure(std::string_view tab_name,
                                                  const AnalyticsContext& context) {
    auto tab = std::find(CHART_TABS.begin(), CHART_TABS.end(), tab_name);
    if (tab == CHART_TABS.end())
        return std::nullopt;
    return TAB_FIGURES[static_cast<std::size_t>(tab - CHART_TABS.begin())](context);
}

ChartFigure build_placeholder_figure(const std::string& message) {
    ChartFigure figure = figure_of(5.2, 3.6, 1, 1);
    figure.tight_layout = false;
    ChartPanel panel = text_panel(0, 0, message);
    panel.wrap_centered_text = true;
    figure.panels.push_back(std::move(panel));
    return figure;
}

AnalyticsTabFigure analytics_tab_figure(std::string_view tab_name, const AnalyticsContext* context) {
    if (!context || !context->has_data)
        return {build_placeholder_figure(EMPTY_ANALYTICS_MESSAGE), false};
    auto figure = build_analytics_figure(tab_name, *context);
    if (!figure)
        return {build_placeholder_figure(CHART_UNAVAILABLE_MESSAGE), false};
    return {std::move(*figure), true};
}

std::string build_analytics_snapshot(const std::string& game_name, const Numbers& historical_numbers,
                                     const Draws& draws, const Numbers& hot, const Numbers& cold,
                                     const Numbers& overdue, const std::vector<RunResult>& current_results,
                                     const std::vector<std::string>& extra_lines) {
    std::vector<std::string> lines = {
        "Game: " + game_name,
        "History numbers loaded: " + std::to_string(historical_numbers.size()),
        "Historical draws loaded: " + std::to_string(draws.size()),
        hot.empty() ? std::string("Hot: unavailable") : "Hot: " + format_numbers(hot),
        cold.empty() ? std::string("Cold: unavailable") : "Cold: " + format_numbers(cold),
    };
    if (overdue.empty()) {
        lines.emplace_back("Overdue: none from recent draw window");
    } else {
        Numbers shown(overdue.begin(),
                      overdue.begin() + static_cast<long>(std::min(overdue.size(), SNAPSHOT_OVERDUE_SHOWN)));
        lines.push_back("Overdue: " + format_numbers(shown));
    }
    if (!current_results.empty()) {
        std::size_t generated = 0;
        for (const auto& result : current_results)
            generated += result.numbers.size();
        lines.push_back("Current generated numbers: " + std::to_string(generated));
    }
    lines.insert(lines.end(), extra_lines.begin(), extra_lines.end());
    return join(lines, "\n");
}

}  // namespace bv
