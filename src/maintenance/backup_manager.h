#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"

namespace bv {

// Workspace documents archived when present, in archive order. The record of wins already
// told and the desktop settings travel too: a restore without them would tell a win again
// or lose the tray setting.
inline constexpr std::array<const char*, 8> BACKUP_FILES = {
    "account_access.json", "line_vault.json",   "history.json",   "learning.json",
    "results.json",        "auto_history.json", "told_wins.json", "desktop_settings.json",
};
inline constexpr const char* MANIFEST_NAME = "backup_manifest.json";

struct BackupSummary {
    std::filesystem::path destination;
    int file_count = 0;
    std::vector<std::string> archived_paths;
};

struct BackupInspection {
    std::filesystem::path backup_path;
    std::string version;
    std::string created_at;
    int file_count = 0;
    std::vector<std::string> archived_paths;
};

struct RestoreSummary {
    std::filesystem::path destination_root;
    std::string backup_version;
    int file_count = 0;
    std::vector<std::string> restored_paths;
    std::filesystem::path safety_backup_path;
};

// "Ballvane-backup-{safe_version}-{timestamp}.zip"; the version defaults to the app's,
// the timestamp to the current local "YYYYmmdd-HHMMSS".
std::string default_backup_filename(const std::optional<std::string>& version = std::nullopt,
                                    const std::optional<std::string>& timestamp = std::nullopt);

// Writes the archive (replacing an existing file, never a workspace document), refusing
// with IoError what a restore would refuse. Links are never followed. Throws IoError with the system's
// description when a file cannot be read or the archive cannot be written; callers
// show it after BACKUP_FAILED_PREFIX.
BackupSummary create_workspace_backup(const std::filesystem::path& destination,
                                      const std::filesystem::path& runtime_root,
                                      const std::optional<std::string>& version = std::nullopt);

BackupInspection inspect_workspace_backup(const std::filesystem::path& backup_path);

// Inspects, inflates every member into a staging folder, writes the safety backup
// under a name no other backup has (an IoError from it propagates unchanged, before
// anything is replaced), records the swap and moves the staged files into place. A
// failure during the swap names the safety backup; the next start finishes the swap.
// A document the archive does not hold (one an older version did not back up) is left
// as it is.
RestoreSummary restore_workspace_backup(
    const std::filesystem::path& backup_path, const std::filesystem::path& runtime_root,
    const std::optional<std::string>& version = std::nullopt,
    const std::optional<std::filesystem::path>& safety_backup_path = std::nullopt);

// What every start does first: finishes or drops an interrupted restore and removes the
// temporaries of interrupted saves in the root and its data and backups folders. Gives how many
// temporaries were removed.
int recover_workspace(const std::filesystem::path& runtime_root);

inline constexpr const char* BACKUP_FAILED_PREFIX = "Could not create workspace backup:\n";

// The texts the backup and restore actions show.
std::string backup_created_message(const BackupSummary& summary);
std::string restore_question(const BackupInspection& inspection);
std::string restore_complete_message(const RestoreSummary& summary);

}  // namespace bv
