// history: the game's history as a run reads it, with its hot, cold and overdue numbers;
// its draws one by one; or a check that the workbook is a whole ledger of the game's draws.
#include <algorithm>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "engine/game_rules.h"
#include "history/draw_ledger.h"
#include "history/excel_loader.h"
#include "history/game_history.h"

namespace bv::cli {

namespace {

std::string listed(const Numbers& numbers) {
    return numbers.empty() ? "none" : format_numbers(numbers);
}

int print_summary(const std::string& game, bool json, std::ostream& out) {
    const auto file = resolve_game_data_file(current_workspace(), game);
    const HistoryTriple history = load_game_history(current_workspace(), game);
    const auto [hot, cold] = get_hot_cold(history.history_numbers);
    const Numbers overdue = get_overdue_numbers(history.draws, game_rules(game).range);

    if (json) {
        Json document = Json::object();
        document["game"] = game;
        document["file"] = file.string();
        document["status"] = history.status;
        document["draws"] = history.draws;
        document["history_numbers"] = history.history_numbers;
        document["hot"] = hot;
        document["cold"] = cold;
        document["overdue"] = overdue;
        out << dump_json_document(document) << "\n";
        return EXIT_OK;
    }
    out << "Game: " << game << "\n"
        << "Workbook: " << file.string() << "\n";
    if (!history.status.empty())
        out << "Status: " << history.status << "\n";
    out << "Draws: " << history.draws.size() << "\n"
        << "History numbers: " << history.history_numbers.size() << "\n"
        << "Hot: " << listed(hot) << "\n"
        << "Cold: " << listed(cold) << "\n"
        << "Overdue: " << listed(overdue) << "\n";
    return EXIT_OK;
}

// The workbook's rows as draws, in workbook order; a row that cannot be read at all fails
// the verb with its reason.
std::vector<DrawRecord> stored_draws(const std::string& game) {
    const auto file = resolve_game_data_file(current_workspace(), game);
    std::vector<DrawRecord> draws;
    for (auto& row : read_workbook_rows(file, game))
        draws.push_back(std::move(row.draw));
    return draws;
}

struct DrawSelection {
    std::optional<std::int64_t> last, from, to;
};

std::vector<DrawRecord> selected(std::vector<DrawRecord> draws, const DrawSelection& selection) {
    if (selection.last && draws.size() > static_cast<std::size_t>(*selection.last))
        draws.erase(draws.begin(), draws.end() - *selection.last);
    std::erase_if(draws, [&](const DrawRecord& draw) {
        const std::int64_t number = draw.draw_number.value_or(0);
        return (selection.from && number < *selection.from) || (selection.to && number > *selection.to);
    });
    return draws;
}

int print_draws(const std::string& game, const DrawSelection& selection, bool json, std::ostream& out) {
    const auto draws = selected(stored_draws(game), selection);
    const std::string bonus = game_rules(game).has_powerball() ? "Powerball" : "Supplementary";
    if (json) {
        Json list = Json::array();
        for (const auto& draw : draws) {
            list.push_back(Json::object({{"draw_number", draw.draw_number ? Json(*draw.draw_number) : Json()},
                                         {"date", draw.date},
                                         {"main_numbers", draw.main},
                                         {"bonus_label", bonus},
                                         {"bonus_numbers", draw.secondary}}));
        }
        out << dump_json_document(Json::object({{"game", game}, {"draws", list}})) << "\n";
        return EXIT_OK;
    }
    for (const auto& draw : draws) {
        out << (draw.draw_number ? std::to_string(*draw.draw_number) : std::string("-")) << "  "
            << (draw.date.empty() ? std::string("----------") : draw.date) << "  "
            << format_numbers(draw.main);
        if (!draw.secondary.empty())
            out << "  " << bonus << " " << format_numbers(draw.secondary);
        out << "\n";
    }
    return EXIT_OK;
}

std::string gap_text(const DrawGap& gap) {
    if (gap.first == gap.last)
        return "draw " + std::to_string(gap.first) + " is missing";
    return "draws " + std::to_string(gap.first) + " to " + std::to_string(gap.last) + " are missing (" +
           std::to_string(gap.count) + " draws)";
}

int print_verification(const std::string& game, bool json, std::ostream& out) {
    const auto draws = stored_draws(game);
    const LedgerReport report = verify_ledger(game, draws);
    std::optional<std::int64_t> first, last;
    for (const auto& draw : draws) {
        if (!draw.draw_number)
            continue;
        first = std::min(first.value_or(*draw.draw_number), *draw.draw_number);
        last = std::max(last.value_or(*draw.draw_number), *draw.draw_number);
    }
    if (json) {
        Json gaps = Json::array();
        for (const auto& gap : report.gaps)
            gaps.push_back(Json::object({{"first", gap.first}, {"last", gap.last}, {"count", gap.count}}));
        Json document = Json::object();
        document["game"] = game;
        document["rows"] = draws.size();
        document["first_draw"] = first ? Json(*first) : Json();
        document["last_draw"] = last ? Json(*last) : Json();
        document["whole"] = report.whole();
        document["missing"] = report.missing();
        document["gaps"] = gaps;
        document["duplicates"] = report.duplicates;
        document["conflicts"] = report.conflicts;
        document["out_of_order"] = report.out_of_order;
        document["off_schedule"] = report.off_schedule;
        out << dump_json_document(document) << "\n";
        return report.whole() ? EXIT_OK : EXIT_FAILED;
    }
    out << game << ": " << draws.size() << " rows";
    if (first)
        out << ", draws " << *first << " to " << *last;
    out << "; " << (report.whole() ? "the history is whole." : "the history has faults.") << "\n";
    for (const auto& gap : report.gaps)
        out << "  gap: " << gap_text(gap) << "\n";
    for (const auto& text : report.duplicates)
        out << "  duplicate: " << text << "\n";
    for (const auto& text : report.conflicts)
        out << "  conflict: " << text << "\n";
    for (const auto& text : report.out_of_order)
        out << "  out of order: " << text << "\n";
    for (const auto& text : report.off_schedule)
        out << "  off the usual days: " << text << "\n";
    return report.whole() ? EXIT_OK : EXIT_FAILED;
}

int run_history(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    VerbOptions options;
    const std::string& game = options.game();
    const bool& json = options.flag("--json");
    const bool& draws = options.flag("--draws");
    const bool& verify = options.flag("--verify");
    const auto& last = options.draw_number("--last");
    const auto& from = options.draw_number("--from");
    const auto& to = options.draw_number("--to");
    options.parse(args);
    DrawSelection selection;
    selection.last = last;
    selection.from = from;
    selection.to = to;
    const bool selecting = selection.last || selection.from || selection.to;
    if (draws && verify)
        throw UsageError{"--draws and --verify go one at a time"};
    if (selecting && !draws)
        throw UsageError{"--last, --from and --to choose the draws of --draws"};
    if (selection.last && (selection.from || selection.to))
        throw UsageError{"--last goes without --from and --to"};
    if (selection.from && selection.to && *selection.from > *selection.to)
        throw UsageError{"--from comes after --to"};
    if (draws)
        return print_draws(game, selection, json, out);
    if (verify)
        return print_verification(game, json, out);
    return print_summary(game, json, out);
}

}  // namespace

Command history_command() {
    return Command{
        "history", "the game's draw history, its draws, or a check that none is missing",
        "ballvane-cli history [--game NAME] [--json]\n"
        "ballvane-cli history [--game NAME] --draws [--last N | --from A --to B] [--json]\n"
        "ballvane-cli history [--game NAME] --verify [--json]\n"
        "  --json    one JSON object: game, file, status, draws, history_numbers, hot, cold, overdue\n"
        "  --draws   each stored draw: draw number, date, main and bonus numbers, in workbook order\n"
        "  --verify  lists missing draws, draw numbers in two rows, conflicting rows and dates out\n"
        "            of order (exit 1 when there are any), and draws dated off the usual draw days",
        run_history};
}

}  // namespace bv::cli
