#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "maintenance/backup_manager.h"

namespace bv {

// Where a backup notes the temporary file of its archive until the archive is in place.
inline constexpr const char* OUTPUT_NOTE_NAME = ".backup-output.json";

// Writes the archive of the workspace's documents and data files with its manifest. The
// caller holds the workspace's backup lock, which also keeps a start-up clean-up away
// from the archive's temporary file.
BackupSummary write_backup(const std::filesystem::path& destination,
                           const std::filesystem::path& runtime_root,
                           const std::optional<std::string>& version);

// A noted temporary that is still there belongs to a backup that was killed; the caller
// holds the backup lock, so no backup is writing it now. Gives how many were removed.
int remove_noted_output_temporary(const std::filesystem::path& root);

}  // namespace bv
