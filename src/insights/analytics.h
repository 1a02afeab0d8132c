#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "insights/chart_figures.h"

namespace bv {

// The record behind every chart tab.
struct AnalyticsContext {
    Draws historical_draws;  // oldest first
    Numbers historical_numbers;
    Numbers generated_numbers;  // every current line, in result order; no bonus numbers
    Numbers scores;             // of the current results that have one
    int max_number = 1;         // the game's range; 1 in the empty context
    bool has_data = false;      // historical or generated numbers present

    bool operator==(const AnalyticsContext&) const = default;
};

inline constexpr std::array<std::string_view, 6> CHART_TABS = {"Overview", "Frequency", "Hot/Cold",
                                                               "Heatmap",  "Overdue",   "Trend"};
inline constexpr int CHART_TAB_POLL_MS = 120;
inline constexpr const char* EMPTY_ANALYTICS_MESSAGE = "Generate a run to populate analytics.";
inline constexpr const char* CHART_UNAVAILABLE_MESSAGE = "Chart unavailable.";
// The snapshot text before the first run.
inline constexpr const char* START_ANALYTICS_SNAPSHOT = "Generate a run to see analytics.";
// The snapshot text of the dashboard's empty state.
inline constexpr const char* EMPTY_STATE_ANALYTICS_SNAPSHOT =
    "Generate a run to populate the heatmap, hot/cold view, frequency charts, overdue view, and trend tabs.";

AnalyticsContext build_analytics_context(const Draws& draws, const Numbers& historical_numbers,
                                         const std::vector<RunResult>& results, int max_number);
// Built from empty lists with max_number 1: has_data is false.
AnalyticsContext empty_analytics_context();

// Derived series, for 1 to max_number in ascending order.
// How often each number occurs in the list; values outside the range are ignored.
Numbers number_frequency(const Numbers& numbers, int max_number);
// 0 when the newest draw holds the number, k when the newest draw holding it is k
// draws before the newest, the draw count when no draw holds it; empty without draws.
Numbers draws_since_last_seen(const Draws& draws, int max_number);

struct RangeCounts {
    int low = 0;   // n <= max/3
    int mid = 0;   // max/3 < n <= 2max/3
    int high = 0;  // n > 2max/3

    bool operator==(const RangeCounts&) const = default;
};
RangeCounts range_counts(const Numbers& numbers, int max_number);

// One figure per tab.
ChartFigure build_overview_figure(const AnalyticsContext& context);
ChartFigure build_frequency_figure(const AnalyticsContext& context);
ChartFigure build_hot_cold_figure(const AnalyticsContext& context);
ChartFigure build_heatmap_figure(const AnalyticsContext& context);
ChartFigure build_overdue_figure(const AnalyticsContext& context);
ChartFigure build_trend_figure(const AnalyticsContext& context);
// The figure of a tab name; nullopt for a name that is not one of CHART_TABS.
std::optional<ChartFigure> build_analytics_figure(std::string_view tab_name, const AnalyticsContext& context);
// One panel with the message centred and wrapped, no ticks, no tightened layout.
ChartFigure build_placeholder_figure(const std::string& message);

// What a tab shows: the placeholder with EMPTY_ANALYTICS_MESSAGE when the context is
// absent or has no data, the placeholder with CHART_UNAVAILABLE_MESSAGE for an
// unknown name, else the tab's figure (`is_chart` true only then).
struct AnalyticsTabFigure {
    ChartFigure figure;
    bool is_chart = false;
};
AnalyticsTabFigure analytics_tab_figure(std::string_view tab_name, const AnalyticsContext* context);

// The Analytics Snapshot text. The "Current generated numbers" line appears only when
// `current_results` is not empty; `extra_lines` follow in order.
std::string build_analytics_snapshot(const std::string& game_name, const Numbers& historical_numbers,
                                     const Draws& draws, const Numbers& hot, const Numbers& cold,
                                     const Numbers& overdue, const std::vector<RunResult>& current_results,
                                     const std::vector<std::string>& extra_lines = {});

}  // namespace bv
