#include "shell/state/vault_session.h"

#include "vault/tracked_divisions.h"
#include "workflows/vault_tracking.h"

namespace bv::shell {

std::string vault_card_text(const VaultSnapshot& snapshot, const std::vector<TrackedResult>& recent_updates) {
    return build_vault_summary_text(snapshot, recent_updates) + "\n" +
           build_vault_division_text(snapshot, recent_updates);
}

VaultSnapshot VaultSession::read_snapshot(const std::string& game_name) const {
    try {
        return get_game_snapshot(game_name, vault_file);
    } catch (const std::exception&) {
        return {};
    }
}

VaultSnapshot VaultSession::refresh(const std::string& game_name,
                                    const std::vector<TrackedResult>& recent_updates) {
    VaultSnapshot snapshot = read_snapshot(game_name);
    current_vault_summary = vault_card_text(snapshot, recent_updates);
    return snapshot;
}

}  // namespace bv::shell
