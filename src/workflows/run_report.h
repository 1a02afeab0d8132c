#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "insights/analytics.h"
#include "insights/draw_dna.h"

namespace bv {

// One card of the results area, in display order.
struct ReportCard {
    enum class Kind { Result, Insight };
    Kind kind = Kind::Result;
    RunResult result;   // Kind::Result
    std::string title;  // Kind::Insight
    std::string body;
    std::string icon;
};

struct ReportSection {
    std::string title;
    std::string icon;
    std::vector<ReportCard> cards;
};

// What a generation run or a number check produced, for the window to render and
// the command line to print. The insight fields are filled by the insights layer.
struct RunReport {
    std::string game;
    std::vector<ReportSection> sections;
    // The status line text (a validation message when the run stopped early).
    std::string status;
    // True when a validation message stopped the run: the window shows the empty state.
    bool stopped = false;

    // last_run_dna and last_run_dna_cards: absent and empty for a number check and for
    // a run without lines.
    std::optional<RunDnaReport> dna;
    std::vector<DnaCard> dna_cards;
    // The context the chart tabs draw from and the Analytics Snapshot text; absent and
    // empty when the run stopped before them.
    std::optional<AnalyticsContext> analytics_context;
    std::string analytics_snapshot;

    // The run's RunResult list, derived from its result cards in card order.
    std::vector<RunResult> results() const;
};

}  // namespace bv
