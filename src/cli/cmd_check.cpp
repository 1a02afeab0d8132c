// check: the number check of one typed line, printed as the dashboard shows it.
#include <ostream>

#include "cli/command.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "insights/number_checker.h"
#include "workflows/number_check.h"
#include "workflows/run_report_json.h"

namespace bv::cli {

namespace {

struct CheckArgs {
    std::string game;
    std::string numbers;
    std::string powerball;
    bool json = false;
};

CheckArgs read_args(const std::vector<std::string>& args) {
    ArgReader reader(args);
    CheckArgs parsed;
    parsed.game = take_game(reader);
    auto numbers = reader.take_value("--numbers");
    if (!numbers)
        throw UsageError{"--numbers is required"};
    parsed.numbers = *numbers;
    parsed.powerball = reader.take_value("--powerball").value_or("");
    parsed.json = reader.take_flag("--json");
    reader.finish();
    return parsed;
}

void print_text(const NumberCheck& check, std::ostream& out) {
    RunReport cards = check.report;
    cards.status.clear();
    out << format_run_report_text(cards) << "\n== Analytics Snapshot ==\n"
        << check.report.analytics_snapshot << "\n";
    if (!check.report.status.empty())
        out << "\n" << check.report.status << "\n";
}

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CheckArgs parsed = read_args(args);
    NumberEntry entry;
    try {
        entry = validate_number_entry(parsed.game, parsed.numbers, parsed.powerball);
    } catch (const ValueError& error) {
        err << error.what() << "\n";
        return EXIT_FAILED;
    }
    const NumberCheck check = perform_number_check(parsed.game, entry, {});
    if (parsed.json) {
        Json document = run_report_to_json(check.report);
        document["summary"] = check.summary;
        out << dump_json_document(document) << "\n";
    } else {
        print_text(check, out);
    }
    if (check.failure) {
        err << *check.failure << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

const CommandRegistration registration{
    Command{"check", "check a typed line against the history and the latest draw",
            "ballvane-cli check [--game NAME] --numbers TEXT [--powerball TEXT] [--json]\n"
            "  --numbers TEXT    the main numbers, separated by blanks, commas or any other non-digit\n"
            "  --powerball TEXT  the Powerball (Powerball only; ignored for the other games)\n"
            "  --json            one JSON object: game, status, sections, results, dna_cards,\n"
            "                    analytics_snapshot, summary",
            run_check}};

}  // namespace

}  // namespace bv::cli
