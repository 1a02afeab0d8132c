// check: the number check of one typed line, printed as the dashboard shows it.
#include <filesystem>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "history/excel_loader.h"
#include "history/game_history.h"
#include "insights/division_check.h"
#include "insights/number_checker.h"
#include "workflows/fetch_official.h"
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
    bool offline = false;
    bool json = false;
};

// A --powerball without any number is a typing slip, refused as "7 8" is; the window
// reads an empty field as none entered, but a given option asks for one. A system may
// say "all": the entry played with every Powerball.
void refuse_powerball_without_number(const CheckArgs& parsed) {
    const GameRules rules = game_rules(parsed.game);
    const bool has_digit = !parse_number_tokens(parsed.powerball).empty();
    const bool every_powerball = parsed.system && parsed.powerball == "all";
    if (rules.has_powerball() && !parsed.powerball.empty() && !has_digit && !every_powerball)
        throw ValueError("Enter one Powerball number between 1 and " +
                         std::to_string(*rules.powerball_range) + ", not '" + parsed.powerball + "'.");
}

CheckArgs read_args(const std::vector<std::string>& args) {
    VerbOptions options;
    const std::string& game = options.game();
    const auto& numbers = options.value("--numbers");
    const auto& system = options.value("--system");
    const auto& powerball = options.value("--powerball");
    const auto& draw = options.value("--draw");
    const auto& bonus = options.value("--draw-bonus");
    const bool& offline = options.flag("--offline");
    const bool& json = options.flag("--json");
    options.parse(args);
    if (numbers.has_value() == system.has_value())
        throw UsageError{"give either --numbers or --system"};
    if (bonus && !draw)
        throw UsageError{"--draw-bonus needs --draw"};
    if (offline && draw)
        throw UsageError{"--offline chooses the draw of a check without --draw"};
    CheckArgs parsed{game, numbers, system, powerball.value_or(""), draw, bonus.value_or(""), offline, json};
    refuse_powerball_without_number(parsed);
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

// The draw a check without --draw is judged against: the latest official result, or with
// --offline (or when it cannot be fetched) the newest stored draw, without dividends.
struct LatestDraw {
    Numbers numbers;  // main numbers, then the supplementaries or the Powerball
    LatestResult result;
};

LatestDraw newest_stored_draw(const std::string& game) {
    LatestDraw latest;
    const auto file = resolve_game_data_file(current_workspace(), game);
    if (!std::filesystem::exists(file))
        return latest;
    std::optional<DrawRecord> newest;
    for (auto& row : read_workbook_rows(file, game)) {
        if (row.problem.empty() && row.draw.draw_number &&
            (!newest || *row.draw.draw_number > *newest->draw_number))
            newest = std::move(row.draw);
    }
    if (!newest)
        return latest;
    latest.result = as_latest_result(*newest);
    latest.numbers = latest.result.all_numbers;
    return latest;
}

LatestDraw latest_draw(const std::string& game, bool offline, std::ostream& err) {
    if (!offline) {
        const OfficialGameData record =
            fetch_official_data_or_error(game, official_sources_from_environment(), default_http_client());
        if (!record.latest_numbers.empty() && record.latest_result)
            return {record.latest_numbers, *record.latest_result};
        err << "The latest official " << game << " result could not be fetched; checked against the newest "
            << "stored draw.\n";
    }
    return newest_stored_draw(game);
}

int run_line_check(const CheckArgs& parsed, const std::optional<DrawRecord>& draw, std::ostream& out,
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
    Numbers latest_numbers;
    if (!draw) {
        LatestDraw latest = latest_draw(parsed.game, parsed.offline, err);
        latest_numbers = std::move(latest.numbers);
        against.latest_result = std::move(latest.result);
    }
    const NumberCheck check =
        perform_number_check(current_workspace(), parsed.game, entry, latest_numbers, against);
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

int run_system_check(const CheckArgs& parsed, std::optional<DrawRecord> draw, std::ostream& out,
                     std::ostream& err) {
    NumberEntry entry;
    try {
        entry = validate_system_entry(parsed.game, *parsed.system, parsed.powerball);
    } catch (const ValueError& error) {
        err << error.what() << "\n";
        return EXIT_FAILED;
    }
    LatestResult record;
    const std::string_view unknown_prize = draw ? PRIZE_OF_TYPED_DRAW : PRIZE_NOT_PUBLISHED;
    if (!draw) {
        LatestDraw latest = latest_draw(parsed.game, parsed.offline, err);
        if (!latest.numbers.empty())
            draw = split_latest_numbers(game_rules(parsed.game), latest.numbers);
        record = std::move(latest.result);
    }
    const SystemCheck check = check_system_entry(parsed.game, entry, draw, record, unknown_prize);
    out << (parsed.json ? dump_json_document(system_check_json(check)) : system_check_text(check)) << "\n";
    return EXIT_OK;
}

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CheckArgs parsed = read_args(args);
    std::optional<DrawRecord> draw;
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
        "                   [--draw TEXT [--draw-bonus TEXT] | --offline] [--json]\n"
        "  --numbers TEXT     the main numbers, separated by blanks, commas or any other non-digit\n"
        "  --system TEXT      a system entry of more numbers (from the game's smallest system size to 20),\n"
        "                     checked as all its lines: winning lines per division, prize and odds\n"
        "  --powerball TEXT   the Powerball (Powerball only; ignored for the other games)\n"
        "  --draw TEXT        check against this draw's main numbers instead of the latest result\n"
        "                     (its prize is not known)\n"
        "  --draw-bonus TEXT  that draw's supplementary numbers, or its Powerball\n"
        "  --offline          check against the newest stored draw instead of fetching the latest\n"
        "                     official result (as `official` does) with its dividends\n"
        "  --json             a line: one JSON object: game, status, sections, results, dna_cards,\n"
        "                     analytics_snapshot, summary, division, prize, prize_text;\n"
        "                     a system: game, system_size, lines, numbers, powerball, draw_main_numbers,\n"
        "                     draw_bonus_numbers, division, prize, prize_text, system_divisions, odds",
        run_check};
}

}  // namespace bv::cli
