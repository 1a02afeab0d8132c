#include "shell/state/vault_session.h"

#include "workflows/vault_tracking.h"

namespace bv::shell {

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
    current_vault_summary = build_vault_summary_text(snapshot, recent_updates);
    return snapshot;
}

}  // namespace bv::shell
