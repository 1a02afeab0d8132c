#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "vault/vault_manager.h"

namespace bv {

// What one official record did to the vault.
struct VaultTrackingOutcome {
    // The checks this record added (the window's "recent updates"); empty when the
    // record has no latest result, nothing was new, or the tracking failed.
    std::vector<TrackedResult> updates;
    // Why the tracking failed, for a front end that reports it; the window ignores it.
    std::string error;
};

// Checks the game's saved lines against the record's latest result, with the record's
// draw schedule and its days as the defaults for lines saved without them. Never
// throws: a failure counts as no updates.
VaultTrackingOutcome process_vault_tracking(std::string_view game_name, const OfficialGameData& official_data,
                                            const std::filesystem::path& vault_file);

// The five lines of the vault card, joined by line breaks. The first recent update,
// when given, is the "latest live sync"; otherwise the snapshot's newest check.
std::string build_vault_summary_text(const VaultSnapshot& snapshot,
                                     const std::vector<TrackedResult>& recent_updates = {});

}  // namespace bv
