// backtest: how the picks would have done on the game's past draws, against pure chance.
#include <unistd.h>

#include <charconv>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/http.h"
#include "common/json_document.h"
#include "common/random.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "official/sources.h"
#include "workflows/backtest.h"

namespace bv::cli {

namespace {

// Keeps "not given" apart from "given but wrong": an absent option returns nullopt so the caller
// can apply its default, and a bad value throws UsageError.
template <typename Number>
std::optional<Number> whole_option(const std::optional<std::string>& value, std::string_view name) {
    if (!value)
        return std::nullopt;
    Number number{};
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x", which would otherwise read as 12. Values too large for Number come back as an error,
    // and so does "-1" for the unsigned seed.
    if (value->empty() || error != std::errc() || end != value->data() + value->size())
        throw UsageError{std::string(name) + " takes a whole number, not '" + *value + "'"};
    return number;
}

struct BacktestArgs {
    BacktestOptions options;
    bool dividends = false;
    bool json = false;
};

// Reads the text options, fills in defaults and has the result checked, so run_backtest_verb gets
// options that passed check_backtest_options. The references taken from the parser are filled by
// parse and must not be read before it.
BacktestArgs read_args(const std::vector<std::string>& args) {
    VerbOptions parser;
    const std::string& game = parser.game();
    const auto& draws = parser.value("--draws");
    const auto& lines = parser.value("--lines");
    const auto& systems = parser.value("--systems");
    const auto& system_size = parser.value("--system-size");
    const auto& seed = parser.value("--seed");
    const bool& dividends = parser.flag("--dividends");
    const bool& json = parser.flag("--json");
    parser.parse(args);
    BacktestArgs out;
    BacktestOptions& options = out.options;
    options.game = game;
    options.draws = whole_option<int>(draws, "--draws").value_or(DEFAULT_BACKTEST_DRAWS);
    options.lines = whole_option<int>(lines, "--lines").value_or(2);
    options.systems = whole_option<int>(systems, "--systems").value_or(0);
    // Takes entry 1 of the game's list, not entry 0, as the default size. It is worked out even
    // when no systems are asked for, so the list needs at least two entries or at() throws.
    const auto smallest = std::stoi(get_system_game_options(options.game).at(1));
    // The default depends on --systems: with --systems 3 and no size it is the game's smallest,
    // and with no systems it is 0. A size the user gives is kept in both cases and left to the
    // check below.
    options.system_size =
        whole_option<int>(system_size, "--system-size").value_or(options.systems > 0 ? smallest : 0);
    // A fresh seed is drawn only when the option is absent, so --seed 0 is a real seed and is
    // repeated as given.
    options.seed = whole_option<std::uint64_t>(seed, "--seed").value_or(system_seed());
    out.dividends = dividends;
    out.json = json;
    // A value that parses but is refused by the check is reported as a usage mistake, just like
    // one that does not parse.
    try {
        check_backtest_options(options);
    } catch (const ValueError& error) {
        throw UsageError{error.what()};
    }
    return out;
}

// A progress line for a person watching; redirected output gets none.
BacktestProgress terminal_progress(std::ostream& err, bool& shown) {
    // An empty function stands for no progress output.
    if (::isatty(STDERR_FILENO) != 1)
        return {};
    // Holds references to the stream and the flag, so both must outlive the backtest; the caller
    // keeps shown as a local for that reason.
    return [&err, &shown](std::size_t done, std::size_t total) {
        // Prints every tenth draw and the last one: with 25 draws, the line appears at 10, 20 and
        // 25.
        if (done % 10 == 0 || done == total) {
            err << "\rBacktest: draw " << done << " of " << total << std::flush;
            shown = true;
        }
        return true;
    };
}

int run_backtest_verb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Kept outside the try block, whose catch takes every std::exception and would turn a usage
    // mistake into a plain failure.
    const BacktestArgs parsed = read_args(args);
    const BacktestOptions& options = parsed.options;
    BacktestInputs inputs;
    // Stays empty unless --dividends is given, and is passed to run_backtest either way.
    DividendsByDraw dividends;
    try {
        inputs = read_backtest_inputs(current_workspace(), options.game);
        if (parsed.dividends) {
            // The draws to ask for are chosen from the history just read, with the same options
            // the backtest uses, so this has to follow read_backtest_inputs.
            dividends = fetch_backtest_dividends(options.game, backtest_draw_numbers(inputs.history, options),
                                                 official_sources_from_environment(), default_http_client());
        }
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return EXIT_FAILED;
    }
    bool shown = false;
    // Runs after the try block, so the catch above covers only reading the inputs and fetching
    // dividends; an exception from the backtest itself goes to the caller.
    const BacktestReport report =
        run_backtest(inputs.history, inputs.learning, options, dividends, terminal_progress(err, shown));
    // Ends the progress line, which was left open, before the report is written.
    if (shown)
        err << "\n";
    out << (parsed.json ? dump_json_document(backtest_json(report)) : backtest_text(report)) << "\n";
    return EXIT_OK;
}

}  // namespace

Command backtest_command() {
    return Command{
        "backtest", "how the picks would have done on past draws, against pure chance",
        "ballvane-cli backtest [--game NAME] [--draws N] [--lines L] [--system-size K --systems S]\n"
        "                      [--seed S] [--dividends] [--json]\n"
        "  --draws N        the last N stored draws of the game's current format (default 100); each\n"
        "                   is played with a run made from the draws before it alone\n"
        "  --lines L        prediction lines a draw: 0 or 2 to 20 (default 2)\n"
        "  --systems S      system games a draw: 0 or 2 to 20 (default 0)\n"
        "  --system-size K  numbers per system game (default the game's smallest)\n"
        "  --seed S         repeat an earlier backtest exactly; the report names the seed it used\n"
        "  --dividends      ask the results service for the tested draws' dividends (50 draws a\n"
        "                   request, kept in memory) to report winnings and the return\n"
        "  --json           one JSON object: game, draws, lines_played, cost, divisions (division,\n"
        "                   description, expected, low, high, picks, control, verdict), and winnings\n"
        "                   and return when dividends are known\n"
        "  A control of as many uniformly random lines and systems is played beside the picks.\n"
        "  Nothing in the workspace is written.",
        run_backtest_verb};
}

}  // namespace bv::cli
