#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/records.h"
#include "maintenance/backup_manager.h"
#include "shell/support/dialog_provider.h"

namespace bv::shell {

// Fetches one game's official record and appends its latest result to the workbook,
// on a worker thread. It may throw; the worker then builds the error form.
using OfficialFetch = std::function<OfficialGameData(const std::string& game_name)>;

// Writes the workspace's backup archive, on a worker thread; throws as the core's does.
using WorkspaceBackup =
    std::function<BackupSummary(const std::filesystem::path& destination,
                                const std::filesystem::path& runtime_root, const std::string& version)>;

// What the main window is given from outside: the real services, or the tests' fakes.
struct AppServices {
    // The boxes and dialogs; null gives the toolkit's own.
    std::shared_ptr<DialogProvider> dialogs;
    // The official fetch; empty gives the core's fetch-and-append.
    OfficialFetch fetch_official_data;
    // The backup writer; empty gives the core's.
    WorkspaceBackup create_backup;
    // False leaves the hand-over at the end of construction to the caller (tests).
    bool begin_session = true;
};

}  // namespace bv::shell
