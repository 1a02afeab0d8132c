#include "shell/state/access_session.h"

#include <cctype>

namespace bv::shell {
namespace {

std::string capitalized_role(std::string role) {
    if (role.empty())
        role = "member";
    role[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(role[0])));
    return role;
}

}  // namespace

AccessSnapshot AccessSession::refresh() {
    AccessSnapshot snapshot = get_access_snapshot(access_file);
    current_account = snapshot.current_account;
    current_access_summary = build_access_summary_text(snapshot);
    return snapshot;
}

std::string build_access_summary_text(const AccessSnapshot& snapshot) {
    if (const auto& account = snapshot.current_account) {
        const std::string name = !account->display_name.empty() ? account->display_name
                                 : !account->email.empty()      ? account->email
                                                                : std::string("Account");
        const std::string plan = account->plan.empty() ? std::string("Desktop Pro") : account->plan;
        return "Signed in as " + name + ".\n" + account->email + "\n" + capitalized_role(account->role) +
               " access | " + plan;
    }
    if (snapshot.has_accounts)
        return "Login required. Sign in to unlock live data, vault tracking, and exports.";
    return "First launch: create the owner account for this desktop workspace.";
}

}  // namespace bv::shell
