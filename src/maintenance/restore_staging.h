#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"

namespace bv {

// Where a restore inflates an archive's members before the workspace is touched.
inline constexpr const char* STAGING_DIR = ".restore-staging";
inline constexpr const char* RESTORE_FAILED = "Could not restore backup archive: ";

BackupError restore_failure(const std::string& reason);

// The live file a member replaces; refuses one that would land outside the root, also
// through a linked folder.
std::filesystem::path restore_destination(const std::filesystem::path& root, const std::string& relative);

// Every member is inflated into the staging folder and checked before the workspace
// is touched, so a damaged or hostile archive changes nothing. BackupError names the
// member at fault.
void stage_members(const std::filesystem::path& backup_path, const std::filesystem::path& root,
                   const std::vector<std::string>& paths);

void clear_staging(const std::filesystem::path& root);

}  // namespace bv
