// check: the number check of one typed line, printed as the dashboard shows it.
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "insights/division_check.h"
#include "insights/number_checker.h"
#include "workflows/number_check.h"
#include "workflows/run_report_json.h"

namespace bv::cli {

namespace {

struct CheckArgs {
    std::string game;
    std::optional<std::string> numbers;
    std::optional<std::string> system;
    std::string powerball;
    std::optional<std::string> draw;
    std::string draw_bonus;
    bool json = false;
};

CheckArgs read_args(const std::vector<std::string>& args) {
    ArgReader reader(args);
    CheckArgs parsed;
    parsed.game = take_game(reader);
    parsed.numbers = reader.take_value("--numbers");
    parsed.system = reader.take_value("--system");
    if (parsed.numbers.has_value() == parsed.system.has_value())
        throw UsageError{"give either --numbers or --system"};
    parsed.powerball = reader.take_value("--powerball").value_or("");
    parsed.draw = reader.take_value("--draw");
    auto bonus = reader.take_value("--draw-bonus");
    if (bonus && !parsed.draw)
        throw UsageError{"--draw-bonus needs --draw"};
    parsed.draw_bonus = bonus.value_or("");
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

void add_division_json(Json& document, const std::optional<LineDivision>& division) {
    document["division"] =
        division && division->outcome.division ? Json(*division->outcome.division) : Json();
    document["prize"] = division && division->prize ? Json(*division->prize) : Json();
    document["prize_text"] = division ? Json(division->prize_text) : Json();
}

int run_line_check(const CheckArgs& parsed, const std::optional<DrawNumbers>& draw, std::ostream& out,
                   std::ostream& err) {
    NumberEntry entry;
    try {
        entry = validate_number_entry(parsed.game, *parsed.numbers, parsed.powerball);
    } catch (const ValueError& error) {
        err << error.what() << "\n";
        return EXIT_FAILED;
    }
    CheckDraw against;
    against.given_draw = draw;
    const NumberCheck check = perform_number_check(current_workspace(), parsed.game, entry, {}, against);
    if (parsed.json) {
        Json document = run_report_to_json(check.report);
        document["summary"] = check.summary;
        add_division_json(document, check.division);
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

int run_system_check(const CheckArgs& parsed, const std::optional<DrawNumbers>& draw, std::ostream& out,
                     std::ostream& err) {
    NumberEntry entry;
    try {
        entry = validate_system_entry(parsed.game, *parsed.system, parsed.powerball);
    } catch (const ValueError& error) {
        err << error.what() << "\n";
        return EXIT_FAILED;
    }
    const SystemCheck check = check_system_entry(parsed.game, entry, draw, LatestResult{});
    out << (parsed.json ? dump_json_document(system_check_json(check)) : system_check_text(check)) << "\n";
    return EXIT_OK;
}

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CheckArgs parsed = read_args(args);
    std::optional<DrawNumbers> draw;
    if (parsed.draw) {
        try {
            draw = validate_draw_entry(parsed.game, *parsed.draw, parsed.draw_bonus);
        } catch (const ValueError& error) {
            err << error.what() << "\n";
            return EXIT_FAILED;
        }
    }
    return parsed.system ? run_system_check(parsed, draw, out, err) : run_line_check(parsed, draw, out, err);
}

}  // namespace

Command check_command() {
    return Command{
        "check", "check a typed line or system entry against the history and a draw",
        "ballvane-cli check [--game NAME] (--numbers TEXT | --system TEXT) [--powerball TEXT]\n"
        "                   [--draw TEXT [--draw-bonus TEXT]] [--json]\n"
        "  --numbers TEXT     the main numbers, separated by blanks, commas or any other non-digit\n"
        "  --system TEXT      a system entry of more numbers (from the game's smallest system size to 20),\n"
        "                     checked as all its lines: winning lines per division, prize and odds\n"
        "  --powerball TEXT   the Powerball (Powerball only; ignored for the other games)\n"
        "  --draw TEXT        check against this draw's main numbers instead of the latest result\n"
        "  --draw-bonus TEXT  that draw's supplementary numbers, or its Powerball\n"
        "  --json             a line: one JSON object: game, status, sections, results, dna_cards,\n"
        "                     analytics_snapshot, summary, division, prize, prize_text;\n"
        "                     a system: game, system_size, lines, numbers, powerball, draw_main_numbers,\n"
        "                     draw_bonus_numbers, division, prize, prize_text, system_divisions, odds",
        run_check};
}

}  // namespace bv::cli
