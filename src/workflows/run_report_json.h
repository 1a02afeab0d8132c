#pragma once

#include <string>

#include "common/json_document.h"
#include "workflows/run_report.h"

namespace bv {

// {"game", "status", "sections": [{"title", "icon", "cards": [...]}], "results": [...],
//  "dna_cards": [{"title", "body"}], "analytics_snapshot"}.
// A result card is {"kind": "result"} followed by the RunResult keys; an insight card
// is {"kind": "insight", "title", "body", "icon"}.
Json run_report_to_json(const RunReport& report);

// The report as the dashboard shows it, for a terminal: section headings, each card's
// title with its "Score {score}%" badge, its numbers and its bonus row, then the
// insight cards' texts and the status line when there is one.
std::string format_run_report_text(const RunReport& report);

}  // namespace bv
