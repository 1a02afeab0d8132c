// generate: one generation run with the sidebar's choices, printed as the dashboard shows it.
#include <algorithm>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "common/text.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "maintenance/csv_export.h"
#include "vault/vault_manager.h"
#include "workflows/generation_run.h"
#include "workflows/run_report_json.h"

namespace bv::cli {

namespace {

int take_choice(const std::optional<std::string>& value, std::string_view option,
                const std::vector<std::string>& allowed, int fallback) {
    if (!value)
        return fallback;
    if (std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
        throw UsageError{std::string(option) + " must be one of " + join(allowed, ", ") + ", not '" + *value +
                         "'"};
    }
    return std::stoi(*value);
}

struct GenerateOptions {
    GenerationChoices choices;
    bool json = false;
    // Batch name for the vault: nullopt when not saving, "" for the default names.
    std::optional<std::string> vault_batch;
    std::optional<std::string> csv_path;
};

GenerateOptions read_options(const std::vector<std::string>& args) {
    VerbOptions parser;
    const std::string& game = parser.game();
    const auto& lines = parser.value("--lines");
    const auto& system_size = parser.value("--system-size");
    const auto& systems = parser.value("--systems");
    const bool& systems_only = parser.flag("--systems-only");
    const bool& json = parser.flag("--json");
    const auto& vault_batch = parser.optional_value("--save-to-vault");
    const auto& csv_path = parser.value("--csv");
    parser.parse(args);
    GenerateOptions options;
    GenerationChoices& choices = options.choices;
    choices.game = game;
    const auto sizes = get_system_game_options(choices.game);
    choices.line_count = take_choice(lines, "--lines", line_count_options(), 2);
    choices.system_size = take_choice(system_size, "--system-size", sizes, std::stoi(sizes.at(1)));
    choices.system_count = take_choice(systems, "--systems", system_count_options(), 2);
    choices.systems_only = systems_only;
    options.json = json;
    options.vault_batch = vault_batch;
    options.csv_path = csv_path;
    return options;
}

// The run's CSV export: "-" and a stream such as /dev/stdout take it as it is, a file
// is replaced whole.
void save_csv(const GenerateOptions& options, const RunReport& report, std::ostream& out) {
    if (!options.csv_path)
        return;
    if (*options.csv_path == "-" || names_a_stream(*options.csv_path)) {
        write_to_stream(*options.csv_path, build_run_csv(report.results(), report.dna_cards, report.game),
                        out);
        return;
    }
    write_run_csv(*options.csv_path, report.results(), report.dna_cards, report.game);
}

// The --json form: the run report, with the lines saved when saving was asked for.
Json generate_json(const RunReport& report, const GenerateOptions& options,
                   const std::vector<SavedLine>& saved) {
    Json object = run_report_to_json(report);
    if (options.vault_batch) {
        Json lines = Json::array();
        for (const auto& line : saved)
            lines.push_back(to_json(line));
        object["saved_lines"] = std::move(lines);
    }
    return object;
}

int run_generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const GenerateOptions options = read_options(args);
    const GenerationRun run =
        perform_generation_run(current_workspace(), options.choices, options.vault_batch);
    if (run.report.stopped) {
        err << run.report.status << "\n";
        return EXIT_FAILED;
    }
    if (!run.failure)
        save_csv(options, run.report, out);
    const std::vector<SavedLine>& saved = run.saved_lines;
    if (options.json) {
        out << dump_json_document(generate_json(run.report, options, saved)) << "\n";
    } else {
        out << format_run_report_text(run.report);
        if (options.vault_batch && !run.saved_lines.empty())
            out << "Saved " << saved.size() << " lines to the vault.\n";
        if (options.csv_path && *options.csv_path != "-" && !names_a_stream(*options.csv_path))
            out << "Exported the run to " << *options.csv_path << "\n";
    }
    if (run.failure) {
        err << *run.failure << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

Command generate_command() {
    return Command{
        "generate", "one run of prediction lines and system games",
        "ballvane-cli generate [--game NAME] [--lines N] [--system-size S] [--systems K] [--systems-only] "
        "[--json] [--save-to-vault [NAME]] [--csv PATH]\n"
        "  --lines N        prediction lines: 0 or 2 to 20 (default 2)\n"
        "  --system-size S  numbers per system game: 0 or the game's sizes up to 18 (default the smallest)\n"
        "  --systems K      system games: 0 or 2 to 20 (default 2)\n"
        "  --systems-only   system games only, whatever --lines says\n"
        "  --json           one JSON object: game, status, sections, results, dna_cards,\n"
        "                   analytics_snapshot\n"
        "  --save-to-vault [NAME]  save the run's lines in the vault, as batch NAME when given\n"
        "  --csv PATH       write the run's CSV export to PATH (\"-\" for standard output)",
        run_generate};
}

}  // namespace bv::cli
