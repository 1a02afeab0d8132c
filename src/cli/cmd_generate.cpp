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

struct GenerateOptions {
    GenerationChoices choices;
    bool json = false;
    // Batch name for the vault: nullopt when not saving, "" for the default names.
    std::optional<std::string> vault_batch;
    std::optional<std::string> csv_path;
};

GenerateOptions read_options(const std::vector<std::string>& args) {
    ArgReader reader(args);
    GenerateOptions options;
    GenerationChoices& choices = options.choices;
    choices.game = take_game(reader);
    const auto sizes = get_system_game_options(choices.game);
    choices.line_count = take_choice(reader, "--lines", line_count_options(), 2);
    choices.system_size = take_choice(reader, "--system-size", sizes, std::stoi(sizes.at(1)));
    choices.system_count = take_choice(reader, "--systems", system_count_options(), 2);
    choices.systems_only = reader.take_flag("--systems-only");
    options.json = reader.take_flag("--json");
    options.vault_batch = reader.take_optional_value("--save-to-vault");
    options.csv_path = reader.take_value("--csv");
    reader.finish();
    return options;
}

// The run's CSV export.
void save_csv(const GenerateOptions& options, const RunReport& report) {
    if (options.csv_path)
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
        save_csv(options, run.report);
    const std::vector<SavedLine>& saved = run.saved_lines;
    if (options.json) {
        out << dump_json_document(generate_json(run.report, options, saved)) << "\n";
    } else {
        out << format_run_report_text(run.report);
        if (options.vault_batch && !run.saved_lines.empty())
            out << "Saved " << saved.size() << " lines to the vault.\n";
        if (options.csv_path)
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
        "  --csv PATH       write the run's CSV export to PATH",
        run_generate};
}

}  // namespace bv::cli
