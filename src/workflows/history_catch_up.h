#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/http.h"
#include "common/records.h"
#include "common/workspace.h"
#include "official/sources.h"

namespace bv {

struct CatchUpOutcome {
    bool latest_added = false;  // the latest result is now a row of its own
    std::size_t added = 0;      // rows written, the latest included
    std::size_t missing = 0;    // draws before the latest that could not be fetched
    // Why the latest result was not written, or empty: draws still missing before it, a
    // conflict with the stored draw of its number, or a refusal.
    std::string note;
};

// Called after each request for the draws before the latest: (requests done, requests).
using CatchUpProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes a new latest result into the game's working workbook without ever skipping a
// draw: the draws of the series between the workbook's last draw and it are fetched first
// (the backfill's requests and checks) and all of them written in draw order with one save.
// When some cannot be fetched, the contiguous ones fetched before them are written, the
// latest is not, and the note says "{k} draws missing before draw {N}; they will be
// fetched at the next refresh". Nothing happens without a workbook or without a latest
// result that has a draw number and main numbers. Throws like write_results_to_workbook.
CatchUpOutcome catch_up_to_latest_result(const Workspace& workspace, std::string_view game_name,
                                         const LatestResult& latest, const OfficialSources& sources,
                                         HttpClient& http, const CatchUpProgress& progress = {});

}  // namespace bv
