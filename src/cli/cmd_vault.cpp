// vault: the selected game's saved lines and their automatic checks; vault delete ID;
// vault --export FILE.
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "vault/tracked_divisions.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"
#include "workflows/vault_tracking.h"

namespace bv::cli {

namespace {

std::string check_text(const TrackedResult& check) {
    return check.match_label + " on draw " + draw_number_text(check.draw_number);
}

// One line per saved line: the facts its card in the vault window shows.
std::string saved_line_text(const SavedLineSummary& summary) {
    const SavedLine& line = summary.line;
    std::string text = line.id + "  " + line.name + " | Numbers: " + format_numbers(line.numbers);
    if (!line.bonus_numbers.empty()) {
        const std::string& label = line.bonus_label;
        text += " | " + (label.empty() ? std::string("Bonus") : label) + ": " +
                format_numbers(line.bonus_numbers);
    }
    text += " | Auto checks logged: " + std::to_string(summary.checks_count);
    if (summary.latest_result)
        text += " | Latest live check: " + check_text(*summary.latest_result);
    if (summary.best_result)
        text += " | Best tracked hit: " + check_text(*summary.best_result);
    return text;
}

// After the saved lines, one more line per line with checks: what its newest check won.
std::string division_line_text(const SavedLineSummary& summary) {
    const TrackedResult& latest = *summary.latest_result;
    return summary.line.id + "  Division: " + tracked_division_text(latest) + " on draw " +
           draw_number_text(latest.draw_number);
}

int run_delete(const std::optional<std::string>& id, const std::filesystem::path& vault, std::ostream& out,
               std::ostream& err) {
    if (!id)
        throw UsageError{"vault delete needs the id of a saved line"};
    if (!delete_saved_line(*id, vault)) {
        err << "No saved line has the id " << *id << ".\n";
        return EXIT_FAILED;
    }
    out << "Removed saved line " << *id << " and its tracked history.\n";
    return EXIT_OK;
}

// A terminal's progress line for a long piece of work on the vault, ended when shown.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, std::string doing)
        : err_(err), doing_(std::move(doing)), terminal_(::isatty(STDERR_FILENO) == 1) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() {
        if (shown_)
            err_ << "\n";
    }

    MigrationProgress callback() {
        return [this](std::uint64_t done, std::uint64_t total) {
            if (!terminal_ || total == 0)
                return;
            err_ << "\r" << doing_ << ": " << done * 100 / total << "%" << std::flush;
            shown_ = true;
        };
    }
    bool terminal() const { return terminal_; }

private:
    std::ostream& err_;
    std::string doing_;
    bool terminal_;
    bool shown_ = false;
};

// A vault kept as a document by an earlier version moves into its database first, and a
// database of an earlier schema is upgraded; on a terminal a progress line says how far,
// since a large vault takes a moment. Every other use of the vault does both too, silently.
void migrate_vault(const std::filesystem::path& vault, std::ostream& err) {
    MigrationSummary summary;
    bool terminal = false;
    {
        ProgressLine moving(err, "Moving the line vault into its database");
        summary = migrate_vault_document(vault, moving.callback());
        terminal = moving.terminal();
    }
    if (summary.migrated && terminal) {
        err << "Moved " << summary.saved_lines << " saved lines and " << summary.tracked_results
            << " checks; the earlier document is kept as " << summary.kept_as.string() << "\n";
    }
    ProgressLine upgrading(err, "Upgrading the line vault's database");
    VaultDatabase::open_existing(vault, upgrading.callback());
}

int run_vault(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const std::string& game = options.game();
    const bool& json = options.flag("--json");
    const auto& export_file = options.value("--export");
    const auto& action = options.positional("action");
    const auto& id = options.positional("id");
    options.parse(args);
    const auto vault = current_workspace().vault();
    migrate_vault(vault, err);
    if (action && *action == "delete")
        return run_delete(id, vault, out, err);
    if (action)
        throw UsageError{"unknown vault action: " + *action};
    if (id)
        throw UsageError{"unexpected argument: " + *id};
    if (export_file) {
        export_vault_document(vault, *export_file);
        out << "Exported the vault to " << *export_file << ".\n";
        return EXIT_OK;
    }

    const auto snapshot = get_game_snapshot(game, vault);
    if (json) {
        Json document = Json{{"game", game}};
        document.update(to_json(snapshot));
        out << dump_json_document(document) << "\n";
        return EXIT_OK;
    }
    out << build_vault_summary_text(snapshot) << "\n";
    for (const auto& summary : snapshot.saved_lines)
        out << saved_line_text(summary) << "\n";
    out << build_vault_division_text(snapshot) << "\n";
    for (const auto& summary : snapshot.saved_lines) {
        if (summary.latest_result)
            out << division_line_text(summary) << "\n";
    }
    return EXIT_OK;
}

}  // namespace

Command vault_command() {
    return Command{"vault", "the game's saved lines and their automatic checks; delete a saved line",
                   "ballvane-cli vault [--game NAME] [--json]\n"
                   "       ballvane-cli vault --export FILE\n"
                   "       ballvane-cli vault delete ID\n"
                   "  text: the vault summary, then one line per saved line, newest first; then the latest\n"
                   "        division line and, per saved line with checks, what its newest check won\n"
                   "  --json  the game and its vault snapshot: saved_lines, tracked_results, recent_hits,\n"
                   "          total_saved_lines, total_tracked_results, best_hit; checks carry division,\n"
                   "          prize, prize_text, supp_hits, system_divisions (system lines) and dividends\n"
                   "  --export FILE  the whole vault, every game, as the line_vault.json document of\n"
                   "          earlier versions (what a backup carries)",
                   run_vault};
}

}  // namespace bv::cli
