#pragma once

#include <optional>
#include <string>

#include "common/records.h"
#include "common/workspace.h"
#include "insights/division_check.h"
#include "insights/number_checker.h"
#include "workflows/run_report.h"

namespace bv {

struct NumberCheck {
    // The "My Number Check" section with the "My Entry" card and the "Check Results"
    // card, the analytics context and snapshot, and the status line; `dna` stays
    // absent and `dna_cards` empty, since a check clears them.
    RunReport report;
    NumberCheckAnalysis analysis;
    // The body of the "Check Results" card.
    std::string summary;
    // The entry against the draw it was checked against; none without a draw.
    std::optional<LineDivision> division;
    // The text of a failure that ended the check part-way (for example an unwritable
    // run log); the report then holds what was made before it.
    std::optional<std::string> failure;
};

// The check of an entry that passed validate_number_entry: the game's history with
// the cached latest numbers merged in (empty when the cache holds none), hot, cold and
// overdue numbers, the score and analysis, the cards, the analytics context and
// snapshot, the status line, and one run log entry. Failures are returned in
// `failure`, never thrown.
// The draw a check judges the entry against, beyond the cached latest numbers.
struct CheckDraw {
    // The cached official latest result: its draw number picks the division rules and its
    // dividends name the prize.
    LatestResult latest_result;
    // A draw typed by the user, checked in place of the latest one; it is not merged into
    // the session history, since it need not be a real or a new draw.
    std::optional<DrawRecord> given_draw;
};

NumberCheck perform_number_check(const Workspace& workspace, const std::string& game_name,
                                 const NumberEntry& entry, const Numbers& cached_latest_numbers,
                                 const CheckDraw& draw = {});

}  // namespace bv
