/*
 * Brings a game's workbook up to a newly published result without leaving a gap. The workbook rows
 * give the highest stored draw, the numbers between it and the new result become the wanted draws,
 * and these are requested span by span. What was fetched goes to the workbook writer in one call,
 * with the latest result behind it only when nothing is missing. An admission check wrapped around
 * the ledger's own turns away candidates after a refusal, and the outcome of each draw feeds the
 * returned counts and note.
 */
#include "workflows/history_catch_up.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "history/draw_ledger.h"
#include "history/excel_loader.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"
#include "official/latest_results.h"
#include "workflows/backfill.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

// A count of 1 before draw 104 gives "1 draw missing before draw 104; it will be fetched at the
// next refresh".
std::string missing_note(std::size_t count, std::int64_t latest) {
    return std::to_string(count) + (count == 1 ? " draw" : " draws") + " missing before draw " +
           std::to_string(latest) + "; " + (count == 1 ? "it" : "they") +
           " will be fetched at the next refresh";
}

// What the outcome of the latest result's own row says, for the note.
void settle_latest(const DrawOutcome& outcome, CatchUpOutcome& out) {
    const std::string number = std::to_string(outcome.draw_number);
    if (outcome.fate == DrawFate::Added)
        out.latest_added = true;
    else if (outcome.fate == DrawFate::Conflict)
        out.note = "latest result conflicts with draw " + number + " in the workbook: " + outcome.reason;
    else if (outcome.fate == DrawFate::Refused)
        out.note = "latest result draw " + number + " was not written: " + outcome.reason;
}

}  // namespace

CatchUpOutcome catch_up_to_latest_result(const Workspace& workspace, std::string_view game_name,
                                         const LatestResult& latest, const OfficialSources& sources,
                                         HttpClient& http, const CatchUpProgress& progress) {
    CatchUpOutcome out;
    const auto latest_number = latest.draw_number.value();
    if (!latest_number || latest.main_numbers.empty())
        return out;
    const fs::path file = resolve_game_data_file(workspace, game_name);
    if (!fs::exists(file))
        return out;
    const std::string game(game_name);

    // What is missing is read without the lock: the writer decides again under it, so a
    // draw written meanwhile by another process is simply found stored.
    std::map<std::int64_t, DrawRecord> ledger;
    std::set<std::int64_t> stored;
    for (auto& row : read_workbook_rows(file, game)) {
        if (row.draw.draw_number) {
            stored.insert(*row.draw.draw_number);
            ledger.emplace(*row.draw.draw_number, std::move(row.draw));
        }
    }
    std::vector<std::int64_t> wanted;
    // A latest number at or below the highest stored one, or a workbook without numbered rows,
    // leaves nothing wanted; the latest then goes to the writer alone.
    if (!stored.empty() && *latest_number > *stored.rbegin()) {
        const std::string date = parse_draw_date(latest.draw_date).value_or(today_iso_date());
        const auto highest = highest_plausible_draw(game, ledger, date);
        if (highest && *latest_number > *highest) {
            out.note = "latest result draw " + std::to_string(*latest_number) +
                       " was not written: it is far beyond the draws " + game + " can have reached by " +
                       date + " (at most " + std::to_string(*highest) + ")";
            return out;
        }
        // With 100 stored last and 104 as the latest, the range asked about is 101 to 103; the
        // latest itself is already in hand.
        wanted = missing_draw_numbers(game, stored, *stored.rbegin() + 1, *latest_number - 1);
    }

    std::vector<LatestResult> results;
    const auto spans = draw_request_spans(wanted);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        WantedDraws fetched = fetch_wanted_draws(game, spans[i], wanted, sources, http);
        results.insert(results.end(), fetched.draws.begin(), fetched.draws.end());
        if (progress)
            progress(i + 1, spans.size());
        // Later spans are not requested, because draws behind a hole could not be written anyway.
        if (fetched.stop) {
            // The latest is not in results yet, so 10 wanted and 7 fetched give 3 missing.
            out.missing = wanted.size() - results.size();
            out.note = missing_note(out.missing, *latest_number);
            break;
        }
    }
    if (out.missing == 0)
        results.push_back(latest);
    // A refused draw is a hole: nothing after it may be written.
    auto refused = std::make_shared<std::optional<std::int64_t>>();
    // The refusal is held through a shared pointer, so copies of this callable see the same one
    // and its const call operator can still set it.
    DrawAdmission admit = [inner = ledger_admission(game), refused](
                              const std::map<std::int64_t, DrawRecord>& stored_draws,
                              const DrawRecord& candidate) {
        // Once 102 was refused, 103 is turned away here with 102 named as the reason, without
        // asking the ledger.
        if (*refused)
            return "draw " + std::to_string(**refused) + " before it was refused";
        std::string problem = inner(stored_draws, candidate);
        if (!problem.empty())
            *refused = candidate.draw_number;
        return problem;
    };
    for (const DrawOutcome& outcome : write_results_to_workbook(file, results, admit)) {
        if (outcome.fate == DrawFate::Added)
            ++out.added;
        if (outcome.draw_number == *latest_number)
            settle_latest(outcome, out);
    }
    return out;
}

}  // namespace bv
