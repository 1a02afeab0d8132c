// ballvane-cli: the headless front end; one verb per operation of the app.
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/app_paths.h"
#include "common/file_lock.h"
#include "engine/game_rules.h"
#include "maintenance/backup_manager.h"
#include "maintenance/release_info.h"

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
           "  --version     \"ballvane-cli\" and the version\n"
           "  --game NAME   the game of a verb that takes one, before or after the verb, in any\n"
           "                letter case (default Saturday Lotto); --name=VALUE works for every\n"
           "                option, and \"--\" ends the options\n"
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
           "  BALLVANE_LOCK_WAIT_MS     replaces the 30-second bound of a wait for another process's\n"
           "                            lock on the workspace\n"
           "\nFiles:\n"
           "  workspace  learning.json, auto_history.json, line_vault.sqlite3 (the vault; an earlier\n"
           "             line_vault.json moves into it and is kept as line_vault.json.migrated),\n"
           "             account_access.json, told_wins.json (the wins watch and the window have told),\n"
           "             data/ (the five history workbooks) and backups/; the program's folder when\n"
           "             it holds the resources and is writable (a portable copy), else the folder\n"
           "             named under Environment\n"
           "  resources  assets/, data/ (the seed workbooks), VERSION and release_feed.json, in\n"
           "             <prefix>/share/ballvane when installed, else beside the program\n"
           "  timer      <prefix>/lib/systemd/user/ballvane-watch.service and .timer run\n"
           "             'watch --once --notify' every 15 minutes once enabled with\n"
           "             systemctl --user enable --now ballvane-watch.timer\n";
}

// A full disk or a closed pipe must not pass for success.
int finish_output(int code) {
    std::cout.flush();
    if (std::cout)
        return code;
    std::cerr << "ballvane-cli: could not write the output: " << std::strerror(errno) << "\n";
    return bv::cli::EXIT_FAILED;
}

const bv::cli::Command* find_command(const std::string& name) {
    for (const auto& command : bv::cli::verbs()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// A "--game NAME" (or "--game=NAME") typed before the verb is the verb's own, as git
// reads "-C DIR" before its command.
std::vector<std::string> verb_after_global_game(std::vector<std::string> args) {
    if (args.empty() || args[0].rfind("--game", 0) != 0)
        return args;
    const bool joined = args[0].rfind("--game=", 0) == 0;
    if (!joined && (args[0] != "--game" || args.size() < 2))
        return args;
    const std::size_t taken = joined ? 1 : 2;
    std::vector<std::string> moved(args.begin() + static_cast<std::ptrdiff_t>(taken), args.end());
    if (moved.empty())
        return args;
    moved.insert(moved.begin() + 1, args.begin(), args.begin() + static_cast<std::ptrdiff_t>(taken));
    return moved;
}

}  // namespace

int run(int argc, char** argv) {
    std::vector<std::string> args = verb_after_global_game({argv + 1, argv + argc});
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        print_help(args.empty() ? std::cerr : std::cout);
        return args.empty() ? bv::cli::EXIT_USAGE : bv::cli::EXIT_OK;
    }
    if (args[0] == "--version") {
        std::cout << "ballvane-cli " << bv::get_app_version() << "\n";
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
    // A wait on another process is said at once, so a stopped holder is not silent.
    bv::set_lock_wait_listener([](const std::string& notice) { std::cerr << notice << std::endl; });
    try {
        bv::recover_workspace(bv::runtime_base_path());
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

int main(int argc, char** argv) {
    return finish_output(run(argc, argv));
}
