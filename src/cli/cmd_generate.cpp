// generate: one generation run with the sidebar's choices, printed as the dashboard shows it.
#include <algorithm>
#include <ostream>

#include "cli/command.h"
#include "common/json_document.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "workflows/generation_run.h"
#include "workflows/run_report_json.h"

namespace bv::cli {

namespace {

int take_choice(ArgReader& reader, std::string_view option, const std::vector<std::string>& allowed,
                int fallback) {
    const auto value = reader.take_value(option);
    if (!value)
        return fallback;
    if (std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
        throw UsageError{std::string(option) + " must be one of " + join(allowed, ", ") + ", not '" + *value +
                         "'"};
    }
    return std::stoi(*value);
}

GenerationChoices read_choices(const std::vector<std::string>& args, bool& json) {
    ArgReader reader(args);
    GenerationChoices choices;
    choices.game = take_game(reader);
    const auto sizes = get_system_game_options(choices.game);
    choices.line_count = take_choice(reader, "--lines", line_count_options(), 2);
    choices.system_size = take_choice(reader, "--system-size", sizes, std::stoi(sizes.at(1)));
    choices.system_count = take_choice(reader, "--systems", system_count_options(), 2);
    choices.systems_only = reader.take_flag("--systems-only");
    json = reader.take_flag("--json");
    reader.finish();
    return choices;
}

int run_generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    const GenerationChoices choices = read_choices(args, json);
    const GenerationRun run = perform_generation_run(choices);
    if (run.report.stopped) {
        err << run.report.status << "\n";
        return EXIT_FAILED;
    }
    if (json) {
        out << dump_json_document(run_report_to_json(run.report)) << "\n";
    } else {
        out << format_run_report_text(run.report);
    }
    if (run.failure) {
        err << *run.failure << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

const CommandRegistration registration{Command{
    "generate", "one run of prediction lines and system games",
    "ballvane-cli generate [--game NAME] [--lines N] [--system-size S] [--systems K] [--systems-only] "
    "[--json]\n"
    "  --lines N        prediction lines: 0 or 2 to 20 (default 2)\n"
    "  --system-size S  numbers per system game: 0 or the game's sizes up to 18 (default the smallest)\n"
    "  --systems K      system games: 0 or 2 to 20 (default 2)\n"
    "  --systems-only   system games only, whatever --lines says\n"
    "  --json           one JSON object: game, status, sections, results, dna_cards,\n"
    "                   analytics_snapshot",
    run_generate}};

}  // namespace

}  // namespace bv::cli
