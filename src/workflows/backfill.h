#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/http.h"
#include "common/workspace.h"
#include "official/draw_range.h"
#include "official/sources.h"

namespace bv {

struct BackfillRequest {
    std::string game;
    // The draws to fill; by default from the one after the workbook's last draw to the
    // latest official draw.
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
};

struct BackfillProgress {
    std::size_t batch = 0;  // batches finished
    std::size_t batches = 0;
    std::size_t added = 0;
};

struct BackfillSummary {
    std::string game;
    std::int64_t from = 0, to = 0;  // the draws asked for; from > to when there was nothing to ask
    std::size_t batches = 0, batches_done = 0;
    std::size_t added = 0;
    std::vector<RejectedDraw> rejected;
    // Asked draws before the workbook's last draw, which cannot be added at its end.
    std::size_t skipped_before_last = 0;
    // The failure that ended the run early; the batches saved before it stay.
    std::optional<std::string> failure;
    bool cancelled = false;
};

// Called before each batch and after the last; returning false stops before the next.
using BackfillCallback = std::function<bool(const BackfillProgress&)>;

// Fills the game's working workbook from the results service, in batches of at most
// MAX_DRAW_RANGE_SPAN draws: each batch is validated and its new draws appended, in
// draw order, with one save. A batch with a rejected draw keeps only the draws before it
// and ends the run, so the workbook never skips a draw; a run that ends early keeps the
// batches it saved, and the next run resumes after the workbook's last draw. Throws
// ValueError when the span cannot be decided (no draw numbers in the workbook and no
// `from`, or no latest draw from the service and no `to`).
BackfillSummary run_backfill(const Workspace& workspace, const BackfillRequest& request,
                             const OfficialSources& sources, HttpClient& http,
                             const BackfillCallback& progress = {});

// One paragraph for the status line and the command line.
std::string describe_backfill(const BackfillSummary& summary);

}  // namespace bv
