#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vault/vault_manager.h"

namespace bv::shell {

// The vault card's text: the five summary lines, then what the newest check won.
std::string vault_card_text(const VaultSnapshot& snapshot,
                            const std::vector<TrackedResult>& recent_updates = {});

// The vault of saved lines as the vault card shows it: the store's file and the
// summary of the game refreshed last.
class VaultSession {
public:
    explicit VaultSession(std::filesystem::path vault_file) : vault_file(std::move(vault_file)) {}

    const std::filesystem::path vault_file;
    std::string current_vault_summary = "No saved lines yet.";

    // The game's snapshot; an unreadable vault reads as an empty one (the store
    // replaces it at the next save).
    VaultSnapshot read_snapshot(const std::string& game_name) const;
    // Rereads the game's snapshot and rebuilds the summary with the recent updates.
    VaultSnapshot refresh(const std::string& game_name,
                          const std::vector<TrackedResult>& recent_updates = {});
};

}  // namespace bv::shell
