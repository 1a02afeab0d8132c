#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "insights/analytics.h"
#include "insights/draw_dna.h"

namespace bv::shell {

// The current run or number check: its result lines, its Draw DNA and the analytics
// that the snapshot card and the chart tabs show for it.
class RunSession {
public:
    std::vector<RunResult> last_results;
    std::optional<RunDnaReport> last_run_dna;
    std::vector<DnaCard> last_run_dna_cards;
    AnalyticsContext analytics_context = empty_analytics_context();
    std::string current_analytics_snapshot = START_ANALYTICS_SNAPSHOT;
    // The game the results on show were generated or checked for; empty without any.
    // Saving and exporting use it, whatever the game menu shows by then.
    std::string run_game;

    // A new run or check starts from no results and no Draw DNA.
    void clear_results();
};

}  // namespace bv::shell
