#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/http.h"
#include "common/workspace.h"
#include "official/draw_range.h"
#include "official/sources.h"

namespace bv {

// The most draws one backfill asks for; a longer gap is filled by running it again.
inline constexpr std::size_t MAX_BACKFILL_DRAWS = 1000;

struct BackfillRequest {
    std::string game;
    // The draws to fill; by default from the workbook's first draw to the latest official
    // draw, so holes inside the workbook are filled as well as the draws after it.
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
    std::int64_t from = 0, to = 0;  // the draws looked at; from > to when there was nothing to ask
    std::size_t missing = 0;        // draws of the series the workbook lacked among them
    std::size_t asked = 0;          // of those, asked for in this run (at most MAX_BACKFILL_DRAWS)
    std::size_t batches = 0, batches_done = 0;
    std::size_t added = 0;
    // The lowest and highest draw numbers added: what a stopped run did write.
    std::optional<std::int64_t> first_added, last_added;
    std::vector<RejectedDraw> rejected;
    std::vector<std::string> conflicts;  // answered draws that disagree with the stored ones
    std::vector<std::string> warnings;   // added draws dated off the game's usual draw days
    // The failure that ended the run early; the batches saved before it stay.
    std::optional<std::string> failure;
    bool cancelled = false;
};

// Request spans of at most MAX_DRAW_RANGE_SPAN draw numbers covering the wanted draw
// numbers (ascending), each from a wanted number to the last wanted one it can reach.
std::vector<std::pair<std::int64_t, std::int64_t>> draw_request_spans(
    const std::vector<std::int64_t>& wanted);

// The wanted draws of one span from the results service, in draw order, up to the first
// wanted draw that the answer rejects or leaves out; `stop` then says why. A failed request
// is a stop too.
struct WantedDraws {
    std::vector<LatestResult> draws;
    std::vector<RejectedDraw> rejected;
    std::optional<std::string> stop;
};
WantedDraws fetch_wanted_draws(std::string_view game_name, std::pair<std::int64_t, std::int64_t> span,
                               const std::vector<std::int64_t>& wanted, const OfficialSources& sources,
                               HttpClient& http);

// Called before each batch and after the last; returning false stops before the next.
using BackfillCallback = std::function<bool(const BackfillProgress&)>;

// Fills every draw of the game's series that the workbook lacks between `from` and `to`
// from the results service, in requests of at most MAX_DRAW_RANGE_SPAN draw numbers: each
// batch is validated and its draws inserted in their places (ledger_admission) with one
// save. A draw the answer rejects, leaves out or the workbook refuses ends the run there,
// keeping the draws before it, so no hole is ever skipped; a run that ends early keeps the
// batches it saved and the next run starts where it stopped. Throws ValueError when the span
// cannot be decided (no draw numbers in the workbook and no `from`, no latest draw from the
// service and no `to`) or is not plausible (a draw far beyond what the game can have reached).
BackfillSummary run_backfill(const Workspace& workspace, const BackfillRequest& request,
                             const OfficialSources& sources, HttpClient& http,
                             const BackfillCallback& progress = {});

// One paragraph for the status line and the command line.
std::string describe_backfill(const BackfillSummary& summary);

}  // namespace bv
