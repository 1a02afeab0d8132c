// import: merges the draws of a CSV file or another workbook into the game's workbook.
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "history/history_import.h"

namespace bv::cli {

namespace {

Json issues_json(const std::vector<ImportIssue>& issues) {
    Json list = Json::array();
    for (const auto& issue : issues)
        list.push_back(Json::object({{"line", issue.line}, {"reason", issue.reason}}));
    return list;
}

int run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ArgReader reader(args);
    const std::string game = take_game(reader);
    const bool json = reader.take_flag("--json");
    const auto file = reader.take_positional();
    if (!file)
        throw UsageError{"the file to import is missing"};
    reader.finish();

    const ImportSummary summary = import_history_file(current_workspace(), game, *file);
    if (json) {
        Json document = Json::object();
        document["game"] = game;
        document["file"] = *file;
        document["added"] = summary.added;
        document["already_present"] = summary.already_present;
        document["conflicts"] = issues_json(summary.conflicts);
        document["rejected"] = issues_json(summary.rejected);
        out << dump_json_document(document) << "\n";
    } else {
        out << game << ": " << describe_import_summary(summary) << "\n";
        for (const auto& conflict : summary.conflicts)
            out << "  conflict, line " << conflict.line << ": " << conflict.reason << "\n";
        for (const auto& rejected : summary.rejected)
            out << "  rejected, line " << rejected.line << ": " << rejected.reason << "\n";
    }
    if (!summary.conflicts.empty())
        err << "Conflicting draws were left as the workbook has them.\n";
    return EXIT_OK;
}

}  // namespace

Command import_command() {
    return Command{
        "import", "merge the draws of a CSV file or another workbook into the game's workbook",
        "ballvane-cli import [--game NAME] FILE [--json]\n"
        "  FILE    a CSV (product,draw_number,draw_date,primary,secondary,... or the simple form\n"
        "          draw number, date, main numbers, supplementary or Powerball) or an xlsx workbook\n"
        "  --json  one JSON object: game, file, added, already_present, conflicts, rejected\n"
        "  New draws after the workbook's last draw are appended in draw order; draws already there\n"
        "  are counted, conflicting ones reported and never overwritten.",
        run_import};
}

}  // namespace bv::cli
