#include "workflows/backtest_chart.h"

#include <algorithm>
#include <string>

namespace bv {

namespace {

double capped_ratio(double count, double expected) {
    if (expected <= 0)
        return 0;
    return std::min(count / expected, BACKTEST_RATIO_CAP);
}

BarSeries ratio_bars(const BacktestReport& report, bool picks, double offset) {
    BarSeries bars;
    bars.legend_label = picks ? "Picks" : "Control";
    for (const auto& row : report.divisions) {
        bars.positions.push_back(row.division + offset);
        bars.values.push_back(
            capped_ratio(static_cast<double>(picks ? row.picks : row.control), row.expected));
        bars.colors.push_back(picks ? CHART_GOLD : CHART_COLD);
    }
    return bars;
}

LineSeries range_line(const BacktestReport& report, bool high) {
    LineSeries line;
    line.color = CHART_MUTED;
    line.marker = LineMarker::Circle;
    line.legend_label = high ? "95% range" : "";
    for (const auto& row : report.divisions) {
        line.x.push_back(row.division);
        line.y.push_back(capped_ratio(static_cast<double>(high ? row.high : row.low), row.expected));
    }
    return line;
}

ChartPanel hits_panel(const BacktestReport& report) {
    ChartPanel panel;
    panel.title = "Hits against expectation (1 = as chance expects)";
    panel.x_axis.label = "Division";
    panel.y_axis.label = "Hits / expected";
    std::vector<ChartTick> ticks;
    for (const auto& row : report.divisions)
        ticks.push_back({static_cast<double>(row.division), std::to_string(row.division)});
    panel.x_axis.ticks = ticks;
    panel.series = {ratio_bars(report, true, -0.2), ratio_bars(report, false, 0.2), range_line(report, false),
                    range_line(report, true)};
    panel.legend = ChartLegend{};
    return panel;
}

ChartPanel money_panel(const BacktestReport& report) {
    ChartPanel panel;
    panel.row = 1;
    panel.title = "Cumulative cost against winnings";
    panel.x_axis.label = "Draws tested";
    panel.y_axis.label = "Dollars";
    LineSeries cost{{}, {}, CHART_HOT, DEFAULT_LINE_WIDTH, LineMarker::None, "Cost"};
    LineSeries won{{}, {}, CHART_GREEN, DEFAULT_LINE_WIDTH, LineMarker::None, "Winnings (known dividends)"};
    double spent = 0, paid = 0;
    for (std::size_t i = 0; i < report.outcomes.size(); ++i) {
        spent += report.outcomes[i].cost;
        paid += report.outcomes[i].winnings.value_or(0.0);
        cost.x.push_back(static_cast<double>(i + 1));
        cost.y.push_back(spent);
        won.x.push_back(static_cast<double>(i + 1));
        won.y.push_back(paid);
    }
    panel.series.push_back(std::move(cost));
    if (report.winnings)
        panel.series.push_back(std::move(won));
    panel.legend = ChartLegend{};
    return panel;
}

}  // namespace

ChartFigure backtest_figure(const BacktestReport& report) {
    ChartFigure figure;
    figure.width_inches = 9;
    figure.height_inches = 7;
    figure.rows = 2;
    figure.columns = 1;
    if (report.divisions.empty() || report.outcomes.empty()) {
        ChartPanel empty;
        empty.centered_text = "Run a backtest to see its charts.";
        empty.show_ticks = false;
        figure.rows = 1;
        figure.panels.push_back(std::move(empty));
        return figure;
    }
    figure.panels = {hits_panel(report), money_panel(report)};
    return figure;
}

}  // namespace bv
