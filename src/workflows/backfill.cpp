#include "workflows/backfill.h"

#include <algorithm>
#include <exception>
#include <set>

#include "common/errors.h"
#include "history/draw_records.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"
#include "official/latest_results.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

struct StoredDraws {
    std::set<std::int64_t> numbers;
    std::int64_t last = 0;
};

StoredDraws stored_draws(const fs::path& workbook, const std::string& game) {
    StoredDraws stored;
    for (const auto& row : read_workbook_rows(workbook, game)) {
        if (row.draw.draw_number) {
            stored.numbers.insert(*row.draw.draw_number);
            stored.last = std::max(stored.last, *row.draw.draw_number);
        }
    }
    return stored;
}

std::int64_t latest_draw_number(const std::string& game, const OfficialSources& sources, HttpClient& http) {
    LatestResultsOutcome outcome = detail::fetch_latest_results(game, sources, http);
    auto number = outcome.result.draw_number.value();
    if (!number) {
        throw ValueError("Could not find the latest " + game + " draw: " +
                         (outcome.error.empty() ? "the answer has no draw number" : outcome.error));
    }
    return *number;
}

std::string rejected_text(const RejectedDraw& rejected) {
    return (rejected.draw_number ? "draw " + std::to_string(*rejected.draw_number) : std::string("a draw")) +
           " was rejected: " + rejected.reason;
}

}  // namespace

BackfillSummary run_backfill(const Workspace& workspace, const BackfillRequest& request,
                             const OfficialSources& sources, HttpClient& http,
                             const BackfillCallback& progress) {
    BackfillSummary summary;
    summary.game = request.game;
    const fs::path workbook = resolve_game_data_file(workspace, request.game);
    const StoredDraws stored = stored_draws(workbook, request.game);
    if (!request.from && stored.last == 0) {
        throw ValueError("The " + request.game +
                         " workbook holds no draw numbers; give the first draw to fetch.");
    }
    summary.from = request.from.value_or(stored.last + 1);
    summary.to = request.to ? *request.to : latest_draw_number(request.game, sources, http);

    // Rows only ever go at the end, so the draws asked for start after the last one.
    const std::int64_t first = std::max(summary.from, stored.last + 1);
    for (std::int64_t n = summary.from; n < first && n <= summary.to; ++n) {
        if (!stored.numbers.count(n))
            ++summary.skipped_before_last;
    }
    if (first > summary.to)
        return summary;
    summary.batches = static_cast<std::size_t>((summary.to - first) / MAX_DRAW_RANGE_SPAN + 1);

    BackfillProgress state{0, summary.batches, 0};
    for (std::int64_t low = first; low <= summary.to; low += MAX_DRAW_RANGE_SPAN) {
        if (progress && !progress(state)) {
            summary.cancelled = true;
            return summary;
        }
        const std::int64_t high = std::min(summary.to, low + MAX_DRAW_RANGE_SPAN - 1);
        try {
            DrawRangeAnswer answer = fetch_draw_range(request.game, low, high, sources, http);
            std::vector<LatestResult> draws = std::move(answer.draws);
            std::optional<std::int64_t> stop_at;
            for (const auto& rejected : answer.rejected) {
                if (rejected.draw_number && (!stop_at || *rejected.draw_number < *stop_at))
                    stop_at = rejected.draw_number;
            }
            if (!answer.rejected.empty() && !stop_at)
                stop_at = low;  // a draw without a number: nothing after it can be trusted
            if (stop_at) {
                draws.erase(std::remove_if(
                                draws.begin(), draws.end(),
                                [&](const LatestResult& draw) { return draw.draw_number.number > *stop_at; }),
                            draws.end());
            }
            summary.added += append_results_to_workbook(workbook, draws);
            summary.rejected.insert(summary.rejected.end(), answer.rejected.begin(), answer.rejected.end());
            if (stop_at) {
                summary.failure = rejected_text(answer.rejected.front()) +
                                  "; the backfill stopped there so that no draw is left out";
                return summary;
            }
        } catch (const std::exception& error) {
            summary.failure = error.what();
            return summary;
        }
        ++summary.batches_done;
        state.batch = summary.batches_done;
        state.added = summary.added;
    }
    if (progress)
        progress(state);
    return summary;
}

std::string describe_backfill(const BackfillSummary& summary) {
    std::string text;
    if (summary.from > summary.to && summary.skipped_before_last == 0) {
        text = "The " + summary.game + " workbook is up to date.";
    } else {
        text = summary.game + ": " + std::to_string(summary.added) +
               (summary.added == 1 ? " draw" : " draws") + " added from draws " +
               std::to_string(summary.from) + " to " + std::to_string(summary.to) + " (" +
               std::to_string(summary.batches_done) + " of " + std::to_string(summary.batches) +
               (summary.batches == 1 ? " batch)." : " batches).");
    }
    if (summary.skipped_before_last > 0) {
        text += " " + std::to_string(summary.skipped_before_last) +
                " missing draws lie before the workbook's last draw and were not fetched.";
    }
    if (summary.cancelled)
        text += " Stopped before the next batch; run it again to resume.";
    if (summary.failure) {
        std::string failure = *summary.failure;
        while (!failure.empty() && failure.back() == '.')
            failure.pop_back();
        text += " " + failure + ". What was added stays; run it again to resume.";
    }
    return text;
}

}  // namespace bv
