// official: the official record of one game, as the snapshot panel shows it.
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "official/official_record.h"
#include "workflows/fetch_official.h"
#include "workflows/vault_tracking.h"

namespace bv::cli {

namespace {

// With --persist the record goes through what the window does with an arrived record:
// the workbook append (off the GUI thread there) and the vault check of saved lines.
OfficialGameData fetch_record(const std::string& game, bool persist, std::ostream& err) {
    const OfficialSources sources = official_sources_from_environment();
    if (!persist)
        return fetch_official_data_or_error(game, sources, default_http_client());
    OfficialGameData record =
        fetch_and_persist_official_data(current_workspace(), game, sources, default_http_client());
    const auto tracking = process_vault_tracking(game, record, current_workspace().vault());
    if (!tracking.error.empty())
        err << "vault tracking failed: " << tracking.error << "\n";
    return record;
}

int run_official(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const std::string& game = options.game();
    const bool& persist = options.flag("--persist");
    const bool& json = options.flag("--json");
    options.parse(args);

    const OfficialGameData record = fetch_record(game, persist, err);
    if (json) {
        out << dump_json_document(to_json(record)) << "\n";
    } else {
        out << official_snapshot_text(record) << "\n";
    }
    // The record is printed either way; a script still learns that nothing arrived.
    if (record.status == "error") {
        err << "No official data arrived for " << game << ": " << record.notes << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

Command official_command() {
    return Command{
        "official", "the official record of a game from The Lott (pages and latest results)",
        "ballvane-cli official [--game NAME] [--persist] [--json]\n"
        "  --persist  append the latest official result to the game's workbook (sets workbook_synced)\n"
        "             and check the game's saved vault lines against it\n"
        "  --json     the whole record as one JSON object, keys in record order\n"
        "  Exits 1 when every request failed (the record's status is \"error\").\n"
        "  Environment: BALLVANE_SITE_URL and BALLVANE_RESULTS_API_URL (scheme://host[:port]) replace the\n"
        "  operator's hosts; BALLVANE_HTTP_TIMEOUT_MS replaces the 10-second request time-out.",
        run_official};
}

}  // namespace bv::cli
