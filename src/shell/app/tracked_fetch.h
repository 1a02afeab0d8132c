#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "shell/app/app_services.h"
#include "vault/win_notice.h"

namespace bv::shell {

// An official record with what it did to the vault, made on a worker: the vault and the
// told wins may wait for another process's lock, which the window's thread must not.
struct TrackedFetch {
    OfficialGameData record;
    // The checks the record added to the vault.
    std::vector<TrackedResult> updates;
    // The wins among them not told before, by this window or the watcher.
    std::vector<WinNotice> untold;
};

// Where a fetch's tracking writes.
struct TrackingFiles {
    std::filesystem::path vault;
    std::filesystem::path told;
};

// The fetch's answer, or an error record when it threw.
OfficialGameData fetch_or_error(const OfficialFetch& fetch, const std::string& game_name);

// Tracks the record's latest result in the vault and takes its untold wins; a wins
// document that cannot be read or written counts every win as untold (better told twice
// than never).
TrackedFetch track_record(const std::string& game_name, OfficialGameData record,
                          const std::filesystem::path& vault_file, const std::filesystem::path& told_file);

}  // namespace bv::shell
