// accounts: the desktop accounts as the account window lists them; accounts add, for
// headless setups and for an owner who lost access.
#include <iostream>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "accounts/access_manager.h"
#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "common/workspace.h"

namespace bv::cli {

namespace {

bool stdin_is_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) == 1;
#endif
}

// Turns the terminal's echo off for its lifetime, so a typed password stays unseen.
class EchoOff {
public:
    EchoOff() {
#if defined(_WIN32)
        handle_ = GetStdHandle(STD_INPUT_HANDLE);
        active_ = GetConsoleMode(handle_, &saved_) != 0 &&
                  SetConsoleMode(handle_, saved_ & ~ENABLE_ECHO_INPUT) != 0;
#else
        active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!active_)
            return;
#if defined(_WIN32)
        SetConsoleMode(handle_, saved_);
#else
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool active_ = false;
#if defined(_WIN32)
    HANDLE handle_ = nullptr;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
};

std::string read_line() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Asked twice on a terminal, with the echo turned off before the first prompt so that
// nothing typed after it can show; one line from a pipe.
std::optional<std::string> read_password(std::ostream& err) {
    if (!stdin_is_terminal())
        return read_line();
    EchoOff echo_off;
    err << "Password: " << std::flush;
    std::string first = read_line();
    err << "\nRepeat password: " << std::flush;
    std::string second = read_line();
    err << "\n";
    if (first != second)
        return std::nullopt;
    return first;
}

std::string account_text(const AccountView& view) {
    std::string role = view.role;
    if (!role.empty())
        role[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(role[0])));
    std::string text = view.id + "  " + view.display_name + " | " + view.email + " | Role: " + role +
                       " | Plan: " + view.plan;
    if (!view.last_signed_in_at.empty())
        text += " | Last sign-in: " + view.last_signed_in_at;
    if (view.is_current.value_or(false))
        text += " | signed in";
    return text;
}

struct AddOptions {
    std::optional<std::string> name;
    std::optional<std::string> email;
    bool owner = false;
};

int run_add(const AddOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.name || !options.email)
        throw UsageError{"accounts add needs --name and --email"};
    const auto& name = options.name;
    const auto& email = options.email;
    const bool owner = options.owner;

    auto password = read_password(err);
    if (!password) {
        err << "The two passwords do not match.\n";
        return EXIT_FAILED;
    }
    const auto store = current_workspace().accounts();
    try {
        const auto added = add_account(*name, *email, *password, store, owner ? "owner" : "member");
        const AccountView& view = added.view;
        if (added.owner_setup) {
            out << "Owner setup complete: " << view.display_name << " <" << view.email << "> is signed in.\n";
        } else {
            out << "Created " << view.role << " account " << view.display_name << " <" << view.email
                << ">.\n";
        }
    } catch (const ValueError& refusal) {
        err << refusal.what() << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int run_accounts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const auto& name = options.value("--name");
    const auto& email = options.value("--email");
    const bool& owner = options.flag("--owner");
    const bool& json = options.flag("--json");
    const auto& action = options.positional("action");
    options.parse(args);
    AddOptions add;
    add.name = name;
    add.email = email;
    add.owner = owner;
    if (action && *action == "add") {
        if (json)
            throw UsageError{"accounts add takes no --json"};
        return run_add(add, out, err);
    }
    if (action)
        throw UsageError{"unknown accounts action: " + *action};
    if (add.name || add.email || add.owner)
        throw UsageError{"--name, --email and --owner belong to accounts add"};

    const auto accounts = list_accounts(current_workspace().accounts());
    if (json) {
        Json list = Json::array();
        for (const auto& view : accounts)
            list.push_back(to_json(view));
        out << dump_json_document(Json{{"accounts", list}}) << "\n";
        return EXIT_OK;
    }
    if (accounts.empty()) {
        out << "No accounts yet. The first account added becomes the owner.\n";
        return EXIT_OK;
    }
    for (const auto& view : accounts)
        out << account_text(view) << "\n";
    return EXIT_OK;
}

}  // namespace

Command accounts_command() {
    return Command{"accounts", "the desktop accounts; add an account (the first becomes the owner)",
                   "ballvane-cli accounts [--json]\n"
                   "       ballvane-cli accounts add --name NAME --email EMAIL [--owner]\n"
                   "  the list is in the account window's order (owners first); --json gives one\n"
                   "  object whose \"accounts\" lists the account views\n"
                   "  add reads the password from standard input: asked twice without echo on a terminal,\n"
                   "  one line from a pipe; with no account yet it performs the owner setup and signs in",
                   run_accounts};
}

}  // namespace bv::cli
