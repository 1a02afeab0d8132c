// ballvane-cli: the headless front end; one verb per operation of the app.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/verbs.h"
#include "maintenance/release_info.h"

namespace {

void print_help(std::ostream& out) {
    out << "Usage: ballvane-cli VERB [OPTIONS]\n\n"
           "Verbs:\n";
    for (const auto& command : bv::cli::verbs()) {
        out << "  " << command.name
            << std::string(command.name.size() < 14 ? 14 - command.name.size() : 1, ' ') << command.summary
            << "\n";
    }
    out << "\nOptions:\n  --help        this text (VERB --help for a verb's options)\n"
           "  --version     the version alone\n";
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
