#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/odds.h"
#include "engine/prizes.h"
#include "workflows/backtest.h"

namespace bv {

namespace {

std::string padded(std::string text, std::size_t width, bool right) {
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string count_text(std::int64_t count) {
    return format_grouped(static_cast<double>(count), 0);
}

std::string expected_text(double expected) {
    return format_grouped(expected, expected >= 100 ? 0 : 2);
}

std::string what_was_played(const BacktestOptions& options) {
    std::string text;
    if (options.lines > 0)
        text = std::to_string(options.lines) + " lines";
    if (options.systems > 0) {
        text += (text.empty() ? "" : " and ") + std::to_string(options.systems) + " System " +
                std::to_string(options.system_size) + " games";
    }
    return text + " a draw";
}

std::string draw_span(const BacktestReport& report) {
    if (report.outcomes.empty() || !report.outcomes.front().draw_number ||
        !report.outcomes.back().draw_number)
        return "";
    return " (draws " + std::to_string(*report.outcomes.front().draw_number) + " to " +
           std::to_string(*report.outcomes.back().draw_number) + ")";
}

std::string division_table(const BacktestReport& report) {
    std::size_t needs = 5;
    for (const auto& row : report.divisions)
        needs = std::max(needs, row.description.size());
    std::string text = padded("Div", 4, false) + padded("Needs", needs + 2, false) +
                       padded("Expected", 10, true) + padded("95% range", 16, true) +
                       padded("Picks", 9, true) + padded("Control", 9, true) + "  Verdict\n";
    for (const auto& row : report.divisions) {
        text += padded(std::to_string(row.division), 4, false) + padded(row.description, needs + 2, false) +
                padded(expected_text(row.expected), 10, true) +
                padded(count_text(row.low) + " to " + count_text(row.high), 16, true) +
                padded(count_text(row.picks), 9, true) + padded(count_text(row.control), 9, true) + "  " +
                row.verdict + "\n";
    }
    return text;
}

std::string winnings_text(const BacktestReport& report) {
    if (!report.winnings)
        return "Winnings: not known (no dividends were fetched)\n";
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", *report.return_ratio * 100.0);
    std::string text = "Winnings: " + format_money(*report.winnings) + " over the " +
                       std::to_string(report.draws_with_dividends) + " draws with known dividends, return " +
                       percent + " of their cost";
    if (report.unpriced_lines > 0)
        text += " (" + count_text(report.unpriced_lines) + " winning lines had no dividend and count as $0)";
    return text + "\n";
}

std::string backtest_heading(const BacktestReport& report) {
    std::string text = "Backtest of " + report.game + ": " + std::to_string(report.draws) + " draws" +
                       draw_span(report) + ", " + what_was_played(report.options) + ", seed " +
                       std::to_string(report.options.seed) + "\n";
    if (report.cancelled)
        text += "Stopped early: the figures cover the draws tested before the stop.\n";
    if (report.rules_changed_at) {
        text += "The divisions changed at draw " + std::to_string(*report.rules_changed_at) +
                ": each draw is judged and expected by its own rules, described here by the newest.\n";
    }
    return text;
}

std::string money_lines(const BacktestReport& report) {
    return "Games played: " + count_text(report.games_played) + " (" +
           count_text(static_cast<std::int64_t>(report.lines_played)) + " lines), cost " +
           format_money(report.cost) + "\n" + winnings_text(report);
}

}  // namespace

std::string backtest_totals_text(const BacktestReport& report) {
    std::string text = backtest_heading(report) + money_lines(report);
    text.pop_back();
    return text;
}

std::string backtest_text(const BacktestReport& report) {
    return backtest_heading(report) + division_table(report) + money_lines(report) +
           "Expected and the 95% range are what uniformly random lines get; the control is such lines.";
}

Json backtest_json(const BacktestReport& report) {
    Json document = Json::object();
    document["game"] = report.game;
    document["draws"] = report.draws;
    document["lines_played"] = report.lines_played;
    document["cost"] = report.cost;
    Json divisions = Json::array();
    for (const auto& row : report.divisions) {
        divisions.push_back(Json::object({{"division", row.division},
                                          {"description", row.description},
                                          {"expected", row.expected},
                                          {"low", row.low},
                                          {"high", row.high},
                                          {"picks", row.picks},
                                          {"control", row.control},
                                          {"verdict", row.verdict}}));
    }
    document["divisions"] = std::move(divisions);
    if (report.winnings) {
        document["winnings"] = *report.winnings;
        document["return"] = *report.return_ratio;
    }
    return document;
}

}  // namespace bv
