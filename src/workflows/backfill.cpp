/*
 * Fills the gaps in a game's workbook with draws fetched from the results service. A run reads the
 * stored draws, settles the first and last number to look at, lists the missing numbers, cuts that
 * list into request spans and then fetches and saves span by span. Trouble in a batch travels as a
 * stop text: the draws fetched ahead of it are still handed to the workbook, then the run ends. No
 * resume point is kept, so a later run compares the workbook with the range afresh. The summary
 * gathers counts and messages on the way and is put into words at the end.
 */
#include "workflows/backfill.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "common/errors.h"
#include "history/draw_ledger.h"
#include "history/excel_loader.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"
#include "official/latest_results.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

// Rows without a draw number are skipped. When two rows share a number the first one read is kept,
// since emplace leaves an existing key alone.
std::map<std::int64_t, DrawRecord> stored_ledger(const fs::path& workbook, const std::string& game) {
    std::map<std::int64_t, DrawRecord> ledger;
    for (auto& row : read_workbook_rows(workbook, game)) {
        if (row.draw.draw_number)
            ledger.emplace(*row.draw.draw_number, std::move(row.draw));
    }
    return ledger;
}

// A missing, zero or negative number counts as no answer and becomes a ValueError that carries the
// fetch's own error text when there is one, so a number returned from here is at least 1.
std::int64_t latest_draw_number(const std::string& game, const OfficialSources& sources, HttpClient& http) {
    LatestResultsOutcome outcome = detail::fetch_latest_results(game, sources, http);
    auto number = outcome.result.draw_number.value();
    if (!number || *number <= 0) {
        throw ValueError("Could not find the latest " + game + " draw: " +
                         (outcome.error.empty() ? "the answer has no draw number" : outcome.error));
    }
    return *number;
}

std::string rejected_text(const RejectedDraw& rejected) {
    return (rejected.draw_number ? "draw " + std::to_string(*rejected.draw_number) : std::string("a draw")) +
           " was rejected: " + rejected.reason;
}

// A `to` the game cannot have reached by today would send request after request for
// draws that do not exist.
void check_plausible_end(const std::string& game, const std::map<std::int64_t, DrawRecord>& ledger,
                         std::int64_t to, bool from_service) {
    // When there is no estimate for the game, the check passes whatever the number. The
    // from_service flag changes only the wording, telling a number the caller gave from one the
    // service gave.
    const auto highest = highest_plausible_draw(game, ledger, today_iso_date());
    if (highest && to > *highest) {
        throw ValueError((from_service ? "The results service's latest " + game + " draw " : "Draw ") +
                         std::to_string(to) + " is far beyond the draws " + game +
                         " can have reached by today (at most " + std::to_string(*highest) +
                         "); nothing was fetched.");
    }
}

// Writes one batch's draws; a refused draw ends the batch there like a rejected one.
std::optional<std::string> write_batch(const fs::path& workbook, const std::string& game,
                                       const std::vector<LatestResult>& draws, BackfillSummary& summary) {
    for (const auto& outcome : write_results_to_workbook(workbook, draws, ledger_admission(game))) {
        switch (outcome.fate) {
            case DrawFate::Added:
                ++summary.added;
                // value_or supplies the draw's own number the first time, so the first added draw
                // sets both ends. Adding 12, 10 and 15 leaves first_added at 10 and last_added at
                // 15, whatever the order of the outcomes.
                summary.first_added = std::min(summary.first_added.value_or(outcome.draw_number),
                                               static_cast<std::int64_t>(outcome.draw_number));
                summary.last_added = std::max(summary.last_added.value_or(outcome.draw_number),
                                              static_cast<std::int64_t>(outcome.draw_number));
                break;
            case DrawFate::AlreadyStored:
                break;
            case DrawFate::Conflict:
                summary.conflicts.push_back("draw " + std::to_string(outcome.draw_number) + ": " +
                                            outcome.reason);
                break;
            case DrawFate::Refused:
                // The text returned here becomes the batch's stop in run_backfill. Additions
                // counted before this outcome stay in the summary.
                return "draw " + std::to_string(outcome.draw_number) + " was refused: " + outcome.reason +
                       "; stopped there";
        }
    }
    for (const auto& draw : draws) {
        DrawRecord record;
        record.draw_number = draw.draw_number.number;
        record.date = parse_draw_date(draw.draw_date).value_or("");
        if (std::string warning = off_schedule_warning(game, record); !warning.empty())
            summary.warnings.push_back(std::move(warning));
    }
    return {};
}

}  // namespace

std::vector<std::pair<std::int64_t, std::int64_t>> draw_request_spans(
    const std::vector<std::int64_t>& wanted) {
    // The test is a strict "less than" because a span counts both of its ends. With a limit of 10,
    // the wanted draws 5, 6, 14 and 15 give the spans 5 to 14 and 15 to 15, since 15 - 5 is
    // already 10. The numbers must ascend, or the differences mean nothing.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (std::int64_t n : wanted) {
        if (!spans.empty() && n - spans.back().first < MAX_DRAW_RANGE_SPAN)
            spans.back().second = n;
        else
            spans.emplace_back(n, n);
    }
    return spans;
}

WantedDraws fetch_wanted_draws(std::string_view game_name, std::pair<std::int64_t, std::int64_t> span,
                               const std::vector<std::int64_t>& wanted, const OfficialSources& sources,
                               HttpClient& http) {
    WantedDraws out;
    DrawRangeAnswer answer;
    try {
        // A failed request is turned into a stop instead of passing through, so run_backfill can
        // still return a summary of the batches saved earlier.
        answer = fetch_draw_range(game_name, span.first, span.second, sources, http);
    } catch (const std::exception& error) {
        out.stop = error.what();
        return out;
    }
    // Copied, not moved: the lookup built below keeps pointers into answer.rejected, which must
    // stay whole until this function returns.
    out.rejected = answer.rejected;
    std::map<std::int64_t, LatestResult> answered;
    for (auto& draw : answer.draws)
        answered.emplace(*draw.draw_number.number, std::move(draw));
    std::map<std::int64_t, const RejectedDraw*> rejected;
    for (const auto& draw : answer.rejected) {
        if (draw.draw_number)
            rejected.emplace(*draw.draw_number, &draw);
    }
    const bool unnumbered_rejection = std::any_of(answer.rejected.begin(), answer.rejected.end(),
                                                  [](const RejectedDraw& draw) { return !draw.draw_number; });
    if (unnumbered_rejection) {
        // A draw without a number could be any of them: nothing in the answer can be trusted.
        out.stop = rejected_text(answer.rejected.front()) + "; stopped there";
        return out;
    }
    // The list holds the whole run's wanted draws, so those of other spans are passed over.
    // Walking it, and not the answer, ignores draws the workbook already has and notices absent
    // ones: with 7, 9 and 10 wanted and 7, 8 and 10 answered, 7 is kept, 9 stops the walk and 10
    // is not taken.
    for (std::int64_t n : wanted) {
        if (n < span.first || n > span.second)
            continue;
        // Rejections are looked up first, so a number that is both rejected and answered counts as
        // rejected.
        if (auto bad = rejected.find(n); bad != rejected.end()) {
            out.stop = rejected_text(*bad->second) + "; stopped there";
            return out;
        }
        auto found = answered.find(n);
        if (found == answered.end()) {
            out.stop = "draw " + std::to_string(n) + " is missing from the service's answer; stopped there";
            return out;
        }
        out.draws.push_back(found->second);
    }
    return out;
}

BackfillSummary run_backfill(const Workspace& workspace, const BackfillRequest& request,
                             const OfficialSources& sources, HttpClient& http,
                             const BackfillCallback& progress) {
    BackfillSummary summary;
    summary.game = request.game;
    const fs::path workbook = resolve_game_data_file(workspace, request.game);
    const auto ledger = stored_ledger(workbook, request.game);
    if (!request.from && ledger.empty()) {
        throw ValueError("The " + request.game +
                         " workbook holds no draw numbers; give the first draw to fetch.");
    }
    // The start is raised to the first draw of the game's format era and is at least 1: a request
    // from draw 1 in an era that begins at 500 starts at 500.
    summary.from = std::max<std::int64_t>(request.from.value_or(ledger.begin()->first),
                                          std::max<std::int64_t>(format_era(request.game).first_draw, 1));
    // The service is asked for its latest draw only when the caller gave no end, so a request with
    // an end does not depend on that lookup.
    summary.to = request.to ? *request.to : latest_draw_number(request.game, sources, http);
    // Must come before the missing numbers are listed, because an absurd end would make that list,
    // and the requests drawn from it, just as long.
    check_plausible_end(request.game, ledger, summary.to, !request.to);

    std::set<std::int64_t> stored;
    for (const auto& entry : ledger)
        stored.insert(entry.first);
    std::vector<std::int64_t> wanted = missing_draw_numbers(request.game, stored, summary.from, summary.to);
    // Counted before the list is cut, so that describe_backfill can tell how many remain: 1500
    // missing draws give missing 1500 and asked 1000.
    summary.missing = wanted.size();
    if (wanted.size() > MAX_BACKFILL_DRAWS)
        wanted.resize(MAX_BACKFILL_DRAWS);
    summary.asked = wanted.size();
    const auto spans = draw_request_spans(wanted);
    summary.batches = spans.size();

    BackfillProgress state{0, summary.batches, 0};
    for (const auto& span : spans) {
        // Asked before the request goes out, so a cancelled run has no batch half done; every
        // earlier batch has already been saved.
        if (progress && !progress(state)) {
            summary.cancelled = true;
            return summary;
        }
        WantedDraws fetched = fetch_wanted_draws(request.game, span, wanted, sources, http);
        summary.rejected.insert(summary.rejected.end(), fetched.rejected.begin(), fetched.rejected.end());
        // Runs even when the fetch stopped, because fetched.draws then holds the draws ahead of
        // the stop. A refusal replaces the fetch's stop text: the refused draw is one of those, so
        // it comes earlier in draw order.
        try {
            if (auto refused = write_batch(workbook, request.game, fetched.draws, summary))
                fetched.stop = refused;
        } catch (const std::exception& error) {
            fetched.stop = error.what();
        }
        // A batch that stopped is not counted in batches_done, though some of its draws may have
        // been added and counted.
        if (fetched.stop) {
            summary.failure = fetched.stop;
            return summary;
        }
        ++summary.batches_done;
        state.batch = summary.batches_done;
        state.added = summary.added;
    }
    // Reports the finished state. The answer is ignored because no batch is left to stop.
    if (progress)
        progress(state);
    return summary;
}

std::string describe_backfill(const BackfillSummary& summary) {
    std::string text;
    if (summary.missing == 0) {
        text = "The " + summary.game + " workbook is up to date.";
    } else {
        text = summary.game + ": " + std::to_string(summary.added) +
               (summary.added == 1 ? " draw" : " draws") + " added of " + std::to_string(summary.missing) +
               " missing from draws " + std::to_string(summary.from) + " to " + std::to_string(summary.to) +
               " (" + std::to_string(summary.batches_done) + " of " + std::to_string(summary.batches) +
               (summary.batches == 1 ? " batch)." : " batches).");
    }
    // Only the first conflict is spelled out, with the count in front, to keep the text to one
    // paragraph; the full list stays in the summary.
    if (!summary.conflicts.empty()) {
        text += " " + std::to_string(summary.conflicts.size()) +
                (summary.conflicts.size() == 1 ? " draw conflicts" : " draws conflict") +
                " with the workbook and stayed as stored: " + summary.conflicts.front() + ".";
    }
    if (!summary.warnings.empty())
        text += " Note: " + summary.warnings.front() + (summary.warnings.size() > 1 ? " (and more)." : ".");
    // A stopped run says which draws it did write, not only the range it looked at.
    const bool stopped = summary.cancelled || summary.failure.has_value();
    if (stopped && summary.first_added && summary.last_added)
        text +=
            " Saved: " +
            (*summary.first_added == *summary.last_added ? "draw " + std::to_string(*summary.first_added)
                                                         : "draws " + std::to_string(*summary.first_added) +
                                                               " to " + std::to_string(*summary.last_added)) +
            ".";
    if (summary.cancelled)
        text += " Stopped before the next batch; run it again to resume.";
    if (summary.failure) {
        std::string failure = *summary.failure;
        // Trailing full stops are dropped because the sentence adds its own: "timed out." and
        // "timed out" both read "timed out." in the text.
        while (!failure.empty() && failure.back() == '.')
            failure.pop_back();
        text += " " + failure + ". What was added stays; run it again to resume.";
    } else if (summary.asked < summary.missing) {
        // Reached only without a failure, whose text already says to run again. With 1500 missing
        // and 1000 asked it reports 500 more.
        text +=
            " " + std::to_string(summary.missing - summary.asked) + " more are left; run it again to go on.";
    }
    return text;
}

}  // namespace bv
