#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "accounts/access_manager.h"

namespace bv::shell {

// Who is signed in on this desktop, and the access card's text for it.
class AccessSession {
public:
    explicit AccessSession(std::filesystem::path access_file) : access_file(std::move(access_file)) {}

    const std::filesystem::path access_file;
    std::optional<AccountView> current_account;
    std::string current_access_summary = "Sign in to unlock desktop access.";

    // Rereads the store: the current account and the summary follow it.
    AccessSnapshot refresh();
    bool signed_in() const { return current_account.has_value(); }
    bool signed_in_as_owner() const { return current_account && current_account->is_owner(); }
};

// The access card's text: the signed-in account in three lines, else what the gate asks for.
std::string build_access_summary_text(const AccessSnapshot& snapshot);

}  // namespace bv::shell
