// odds: the exact odds of every division for one line or a system entry of the game.
#include <charconv>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "engine/odds.h"

namespace bv::cli {

namespace {

int read_system_size(const std::optional<std::string>& text) {
    if (!text)
        return 0;
    int size = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), size);
    if (error != std::errc() || end != text->data() + text->size())
        throw UsageError{"--system-size needs a whole number"};
    // Without the option the odds are those of one line; a given size is an entry's.
    if (size <= 0)
        throw UsageError{"--system-size takes the numbers of a system entry, not " + *text};
    return size;
}

Json odds_json(const GameOdds& odds) {
    Json document = Json::object();
    document["game"] = odds.game;
    document["system_size"] = odds.system_size;
    document["all_powerballs"] = odds.all_powerballs;
    document["lines"] = odds.lines;
    Json divisions = Json::array();
    for (const auto& division : odds.divisions) {
        Json item = Json::object();
        item["division"] = division.division;
        item["description"] = division.description;
        item["probability"] = division.probability;
        item["one_in"] = division.one_in;
        item["expected_lines"] = division.expected_lines;
        divisions.push_back(std::move(item));
    }
    document["divisions"] = std::move(divisions);
    document["any_prize_probability"] = odds.any_prize_probability;
    document["any_prize_one_in"] = odds.any_prize_one_in;
    return document;
}

int run_odds(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    VerbOptions options;
    const std::string& game = options.game();
    const auto& size_text = options.value("--system-size");
    const auto& powerball = options.value("--powerball");
    const bool& json = options.flag("--json");
    options.parse(args);
    const int system_size = read_system_size(size_text);
    if (powerball && *powerball != "all")
        throw UsageError{"--powerball takes 'all': the entry played with every Powerball"};
    GameOdds odds;
    try {
        odds = compute_odds(game, system_size, powerball.has_value());
    } catch (const ValueError& error) {
        throw UsageError{error.what()};
    }
    out << (json ? dump_json_document(odds_json(odds)) : odds_text(odds)) << "\n";
    return EXIT_OK;
}

}  // namespace

Command odds_command() {
    return Command{
        "odds", "the exact odds of every prize division for a line or a system entry",
        "ballvane-cli odds [--game NAME] [--system-size K] [--powerball all] [--json]\n"
        "  --system-size K  a system entry of K numbers (from the game's main count to its range);\n"
        "                   each division's chance of at least one win and its expected winning lines\n"
        "  --powerball all  Powerball: the entry played with all 20 Powerballs, so it holds the drawn one\n"
        "  --json           one JSON object: game, system_size, lines, divisions (division,\n"
        "                   description, probability, one_in, expected_lines), any_prize_probability,\n"
        "                   any_prize_one_in",
        run_odds};
}

}  // namespace bv::cli
