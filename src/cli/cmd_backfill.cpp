// backfill: fills the game's workbook with the draws it is missing from the results service.
#include <unistd.h>

#include <iostream>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "workflows/backfill.h"

namespace bv::cli {

namespace {

Json summary_json(const BackfillSummary& summary) {
    Json rejected = Json::array();
    for (const auto& draw : summary.rejected) {
        rejected.push_back(Json::object(
            {{"draw_number", draw.draw_number ? Json(*draw.draw_number) : Json()}, {"reason", draw.reason}}));
    }
    Json document = Json::object();
    document["game"] = summary.game;
    document["from"] = summary.from;
    document["to"] = summary.to;
    document["batches"] = summary.batches;
    document["batches_done"] = summary.batches_done;
    document["added"] = summary.added;
    document["rejected"] = rejected;
    document["missing"] = summary.missing;
    document["asked"] = summary.asked;
    document["conflicts"] = summary.conflicts;
    document["warnings"] = summary.warnings;
    document["failure"] = summary.failure ? Json(*summary.failure) : Json();
    document["summary"] = describe_backfill(summary);
    return document;
}

int run_backfill_verb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const std::string& game = options.game();
    const auto& from = options.draw_number("--from");
    const auto& to = options.draw_number("--to");
    const bool& json = options.flag("--json");
    options.parse(args);
    BackfillRequest request;
    request.game = game;
    request.from = from;
    request.to = to;
    if (request.from && request.to && *request.from > *request.to)
        throw UsageError{"--from comes after --to"};

    // The progress line is for a person watching; redirected output gets none.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool progress_shown = false;
    auto progress = [&](const BackfillProgress& state) {
        if (terminal && state.batches > 0) {
            err << "\rBackfill " << request.game << ": batch " << state.batch << " of " << state.batches
                << ", " << state.added << " draws added" << std::flush;
            progress_shown = true;
        }
        return true;
    };
    const BackfillSummary summary = run_backfill(
        current_workspace(), request, official_sources_from_environment(), default_http_client(), progress);
    if (progress_shown)
        err << "\n";
    if (json) {
        out << dump_json_document(summary_json(summary)) << "\n";
        if (summary.failure)
            err << *summary.failure << "\n";
    } else {
        (summary.failure ? err : out) << describe_backfill(summary) << "\n";
    }
    return summary.failure ? EXIT_FAILED : EXIT_OK;
}

}  // namespace

Command backfill_command() {
    return Command{
        "backfill", "fill the game's workbook with missing draws from the results service",
        "ballvane-cli backfill [--game NAME] [--from N] [--to M] [--json]\n"
        "  --from N  the first draw to look at (default: the workbook's first draw)\n"
        "  --to M    the last draw to look at (default: the latest official draw)\n"
        "  --json    one JSON object: game, from, to, batches, batches_done, added, rejected,\n"
        "            missing, asked, conflicts, warnings, failure, summary\n"
        "  Every draw missing between them, inside the workbook or after it, is asked for (50 draw\n"
        "  numbers a request, at most 1000 draws a run) and inserted in its place, batch by batch; a\n"
        "  draw the answer leaves out or rejects stops the run there (exit 1), and a rerun starts\n"
        "  there. BALLVANE_RESULTS_API_URL replaces the results service's host.",
        run_backfill_verb};
}

}  // namespace bv::cli
