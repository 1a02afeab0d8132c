// ballvane-cli: the headless front end; one verb per operation of the app.
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/app_paths.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "maintenance/backup_manager.h"
#include "maintenance/release_info.h"
#include "vault/vault_database.h"

namespace {

// The manual page and the shell completion are generated from this text and the verbs'
// usages, so every option, exit code and environment setting is described here.
void print_help(std::ostream& out) {
    out << "Usage: ballvane-cli VERB [OPTIONS]\n\n"
           "Runs the operations of the Ballvane desktop app headless, on the same workspace.\n\n"
           "Verbs:\n";
    for (const auto& command : bv::cli::verbs()) {
        out << "  " << command.name
            << std::string(command.name.size() < 14 ? 14 - command.name.size() : 1, ' ') << command.summary
            << "\n";
    }
    out << "\nOptions:\n  --help        this text (VERB --help for a verb's options)\n"
           "  --version     the version alone\n"
           "  --game NAME   the game of a verb that takes one (default Saturday Lotto)\n"
           "\nGames:\n";
    for (const auto name : bv::GAME_NAMES)
        out << "  " << name << "\n";
    out << "\nExit status:\n"
           "  0  success\n"
           "  1  the operation refused or failed\n"
           "  2  a usage error or an unknown game\n"
           "\nEnvironment:\n"
           "  BALLVANE_DATA_DIR         the workspace folder when the program folder is not one (an\n"
           "                            installed program or a read-only folder); used as given\n"
           "  XDG_DATA_HOME             without BALLVANE_DATA_DIR the workspace is\n"
           "                            $XDG_DATA_HOME/Ballvane, else ~/.local/share/Ballvane\n"
           "  BALLVANE_UPDATE_URL       a release feed (web address or file) the update check tries first\n"
           "  BALLVANE_UPDATE_FILE      a release feed the update check tries second\n"
           "  BALLVANE_SITE_URL         the operator's website host (scheme://host[:port])\n"
           "  BALLVANE_RESULTS_API_URL  the latest-results service host (scheme://host[:port])\n"
           "  BALLVANE_HTTP_TIMEOUT_MS  replaces the 10-second time-out of official requests\n"
           "\nFiles:\n"
           "  workspace  learning.json, auto_history.json, line_vault.sqlite3 (the vault; an earlier\n"
           "             line_vault.json moves into it and is kept as line_vault.json.migrated),\n"
           "             account_access.json,\n"
           "             data/ (the five history workbooks) and backups/; the program's folder when\n"
           "             it holds the resources and is writable (a portable copy), else the folder\n"
           "             named under Environment\n"
           "  resources  assets/, data/ (the seed workbooks), VERSION and release_feed.json, in\n"
           "             <prefix>/share/ballvane when installed, else beside the program\n";
}

// A vault kept as a document by an earlier version moves into its database before the verb
// runs; on a terminal a progress line says how far, since a large vault takes a moment.
void migrate_vault() {
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool shown = false;
    auto progress = [&](std::uint64_t done, std::uint64_t total) {
        if (!terminal || total == 0)
            return;
        std::cerr << "\rMoving the line vault into its database: " << done * 100 / total << "%" << std::flush;
        shown = true;
    };
    const auto summary = bv::migrate_vault_document(bv::current_workspace().vault(), progress);
    if (shown)
        std::cerr << "\n";
    if (summary.migrated && terminal) {
        std::cerr << "Moved " << summary.saved_lines << " saved lines and " << summary.tracked_results
                  << " checks; the old document is kept as " << summary.kept_as.string() << "\n";
    }
}

const bv::cli::Command* find_command(const std::string& name) {
    for (const auto& command : bv::cli::verbs()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        print_help(args.empty() ? std::cerr : std::cout);
        return args.empty() ? bv::cli::EXIT_USAGE : bv::cli::EXIT_OK;
    }
    if (args[0] == "--version") {
        std::cout << bv::get_app_version() << "\n";
        return bv::cli::EXIT_OK;
    }
    const auto* command = find_command(args[0]);
    if (!command) {
        std::cerr << "ballvane-cli: unknown verb '" << args[0] << "' (see --help)\n";
        return bv::cli::EXIT_USAGE;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
        std::cout << "Usage: " << command->usage << "\n";
        return bv::cli::EXIT_OK;
    }
    try {
        bv::recover_workspace(bv::runtime_base_path());
        migrate_vault();
        return command->run(rest, std::cout, std::cerr);
    } catch (const bv::cli::UsageError& error) {
        std::cerr << "ballvane-cli " << command->name << ": " << error.message << "\n"
                  << "Usage: " << command->usage << "\n";
        return bv::cli::EXIT_USAGE;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return bv::cli::EXIT_FAILED;
    }
}
