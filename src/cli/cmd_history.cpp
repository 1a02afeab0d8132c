// history: the game's history as a run reads it, with its hot, cold and overdue numbers.
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "engine/game_rules.h"
#include "history/game_history.h"

namespace bv::cli {

namespace {

std::string listed(const Numbers& numbers) {
    return numbers.empty() ? "none" : format_numbers(numbers);
}

int run_history(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    ArgReader reader(args);
    const std::string game = take_game(reader);
    const bool json = reader.take_flag("--json");
    reader.finish();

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

}  // namespace

Command history_command() {
    return Command{
        "history", "the game's draw history, hot, cold and overdue numbers",
        "ballvane-cli history [--game NAME] [--json]\n"
        "  --json  one JSON object: game, file, status, draws, history_numbers, hot, cold, overdue",
        run_history};
}

}  // namespace bv::cli
