#include "maintenance/backup_manager.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "common/clock.h"
#include "common/document_update.h"
#include "common/file_lock.h"
#include "common/json_document.h"
#include "common/path_text.h"
#include "common/zip_archive.h"
#include "maintenance/backup_contents.h"
#include "maintenance/backup_writing.h"
#include "maintenance/release_info.h"
#include "maintenance/restore_journal.h"
#include "maintenance/restore_staging.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

const std::string READ_FAILED = "Could not read backup archive: ";
constexpr std::uint64_t MAX_MANIFEST_BYTES = 16u << 20;

// A manifest that cannot be read counts as absent: the members are then taken as they are.
std::optional<Json> read_manifest(ZipArchive& archive, const std::set<std::string>& names) {
    if (!names.count(MANIFEST_NAME))
        return std::nullopt;
    std::optional<Json> manifest;
    try {
        manifest = parse_json_text(archive.read(MANIFEST_NAME, MAX_MANIFEST_BYTES));
    } catch (const ZipError&) {
    }
    if (manifest && manifest->is_object())
        return manifest;
    return std::nullopt;
}

std::string manifest_text(const Json& manifest, const char* key) {
    auto found = manifest.find(key);
    if (found == manifest.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number())
        return found->dump();
    return {};
}

std::vector<std::string> candidate_paths(const std::optional<Json>& manifest,
                                         const std::set<std::string>& names) {
    if (manifest) {
        auto listed = manifest->find("archived_paths");
        if (listed != manifest->end() && listed->is_array() && !listed->empty()) {
            std::vector<std::string> candidates;
            for (const auto& item : *listed) {
                if (item.is_string())
                    candidates.push_back(item.get<std::string>());
            }
            return candidates;
        }
    }
    return {names.begin(), names.end()};
}

// Two members that one file would take when letter case is ignored leave it open which
// content is meant; such an archive is damaged or crafted, so none of it is trusted. (The
// archive itself refuses two members of one name.)
std::set<std::string> distinct_member_names(const std::vector<std::string>& listed) {
    if (auto twice = repeated_path(listed))
        throw BackupError(READ_FAILED + "the archive holds more than one member named " + *twice +
                          " when letter case is ignored");
    return {listed.begin(), listed.end()};
}

// One backup or restore of a workspace at a time; while one runs, a start-up leaves the
// restore and the temporary files alone.
fs::path backup_lock_path(const fs::path& root) {
    return root / ".backup-restore.lock";
}

// A lock a restore waits for: a wait that runs out is the restore's failure, before
// anything was changed.
FileLock restore_lock(const fs::path& lock_file, const fs::path& root) {
    try {
        return FileLock(lock_file, LockMode::Exclusive, root);
    } catch (const LockTimeoutError& error) {
        throw restore_failure(error.what());
    }
}

// A safety backup's name that no earlier one has. Restores of one workspace run one at a
// time under the restore lock, so a name seen free stays free until it is written.
fs::path new_safety_backup_path(const fs::path& root, const std::string& version) {
    fs::path folder = root / "backups";
    std::string base = default_backup_filename(version, "pre-restore-" + file_stamp(now()));
    std::string stem = base.substr(0, base.size() - 4);
    fs::path candidate = folder / base;
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, error)); ++n)
        candidate = folder / (stem + "-" + std::to_string(n) + ".zip");
    return candidate;
}

}  // namespace

std::string default_backup_filename(const std::optional<std::string>& version,
                                    const std::optional<std::string>& timestamp) {
    std::string safe_version = version ? *version : get_app_version();
    std::replace(safe_version.begin(), safe_version.end(), '/', '-');
    std::replace(safe_version.begin(), safe_version.end(), ' ', '-');
    std::string stamp = timestamp ? *timestamp : file_stamp(now());
    return "Ballvane-backup-" + safe_version + "-" + stamp + ".zip";
}

BackupSummary create_workspace_backup(const fs::path& destination, const fs::path& runtime_root,
                                      const std::optional<std::string>& version) {
    std::error_code error;
    fs::create_directories(runtime_root, error);
    // A read-only workspace can still be backed up: no restore or writer can run there.
    std::optional<FileLock> lock;
    try {
        lock.emplace(backup_lock_path(runtime_root), LockMode::Exclusive, runtime_root);
    } catch (const ReadOnlyFolderError&) {
    }
    return write_backup(destination, runtime_root, version);
}

BackupInspection inspect_workspace_backup(const fs::path& backup_path) {
    std::error_code error;
    if (!fs::exists(backup_path, error))
        throw BackupError("Backup file not found: " + path_text(backup_path));
    if (fs::is_directory(backup_path, error))
        throw BackupError(READ_FAILED + path_text(backup_path) + " is a folder, not a backup archive.");
    std::optional<ZipArchive> archive;
    try {
        archive.emplace(ZipArchive::open_file(backup_path, BACKUP_ZIP_LIMITS));
    } catch (const ZipError& failure) {
        throw BackupError(READ_FAILED + failure.what());
    }
    const std::set<std::string> names = distinct_member_names(archive->entry_names());
    auto manifest = read_manifest(*archive, names);

    BackupInspection inspection;
    inspection.backup_path = backup_path;
    inspection.version = manifest ? manifest_text(*manifest, "version") : std::string();
    if (inspection.version.empty())
        inspection.version = "Unknown";
    inspection.created_at = manifest ? manifest_text(*manifest, "created_at") : std::string();
    std::set<std::string> taken;
    for (const auto& candidate : candidate_paths(manifest, names)) {
        std::string safe = detail::normalize_archive_path(candidate);
        if (safe.empty() || safe == MANIFEST_NAME || taken.count(safe) || !names.count(safe) ||
            !detail::is_restorable_path(safe))
            continue;
        taken.insert(safe);
        inspection.archived_paths.push_back(safe);
    }
    if (inspection.archived_paths.empty())
        throw BackupError("This backup does not contain any Ballvane workspace files that can be restored.");
    if (auto conflict = file_and_folder_conflict(inspection.archived_paths))
        throw BackupError(READ_FAILED + "the archive holds " + *conflict + " both as a file and as a folder");
    inspection.file_count = static_cast<int>(inspection.archived_paths.size());
    return inspection;
}

RestoreSummary restore_workspace_backup(const fs::path& backup_path, const fs::path& runtime_root,
                                        const std::optional<std::string>& version,
                                        const std::optional<fs::path>& safety_backup_path) {
    std::error_code error;
    fs::create_directories(runtime_root, error);
    if (error)
        throw restore_failure(error.message());
    BackupInspection inspection = inspect_workspace_backup(backup_path);
    FileLock one_at_a_time = restore_lock(backup_lock_path(runtime_root), runtime_root);
    // Held exclusively until the swap is done, so a save lands wholly before the safety
    // backup or waits for the restored workspace.
    FileLock workspace = restore_lock(workspace_lock_path(runtime_root), runtime_root);
    finish_interrupted_restore(runtime_root);
    try {
        stage_members(backup_path, runtime_root, inspection.archived_paths);
    } catch (...) {
        clear_staging(runtime_root);
        throw;
    }

    std::string app_version = version ? *version : get_app_version();
    fs::path safety =
        safety_backup_path ? *safety_backup_path : new_safety_backup_path(runtime_root, app_version);
    try {
        write_backup(safety, runtime_root, app_version);
    } catch (...) {
        clear_staging(runtime_root);
        throw;
    }

    // From the journal on the swap is decided: a restore interrupted after it is finished
    // by the next start, one interrupted before it leaves the workspace as it was.
    try {
        swap_recorded(runtime_root, inspection.archived_paths);
    } catch (const std::exception& failure) {
        throw restore_failure(std::string(failure.what()) + "\nThe workspace before the restore is kept in " +
                              path_text(safety));
    }
    clear_staging(runtime_root);

    RestoreSummary summary;
    summary.destination_root = runtime_root;
    summary.backup_version = inspection.version;
    summary.safety_backup_path = safety;
    summary.restored_paths = inspection.archived_paths;
    summary.file_count = static_cast<int>(summary.restored_paths.size());
    return summary;
}

int recover_workspace(const fs::path& runtime_root) {
    int removed = 0;
    std::error_code error;
    if (!fs::is_directory(runtime_root, error))
        return removed;
    // A workspace without write access is only read: there is nothing it could tidy.
    std::optional<FileLock> lock;
    try {
        lock = FileLock::try_acquire(backup_lock_path(runtime_root));
    } catch (const ReadOnlyFolderError&) {
        return removed;
    }
    if (!lock)
        return removed;
    // A swap that cannot be finished now stays recorded for the next start; the
    // workspace's other files remain usable meanwhile.
    try {
        if (restore_pending(runtime_root)) {
            FileLock workspace(workspace_lock_path(runtime_root), LockMode::Exclusive, runtime_root);
            finish_interrupted_restore(runtime_root);
        }
    } catch (const std::exception&) {
    }
    removed += remove_noted_output_temporary(runtime_root);
    removed += remove_stale_temporaries(runtime_root);
    for (const char* folder : {"data", "backups"}) {
        if (fs::is_directory(runtime_root / folder, error))
            removed += remove_stale_temporaries(runtime_root / folder);
    }
    return removed;
}

std::string backup_created_message(const BackupSummary& summary) {
    return "Workspace backup created:\n" + path_text(summary.destination) +
           "\n\nArchived files: " + std::to_string(summary.file_count);
}

std::string restore_question(const BackupInspection& inspection) {
    std::string version_label = inspection.version.empty() ? "Unknown" : inspection.version;
    return "Restore backup version " + version_label + " with " + std::to_string(inspection.file_count) +
           " archived file(s)?\n\nBallvane will create a safety backup of the current workspace first.";
}

std::string restore_complete_message(const RestoreSummary& summary) {
    return "Workspace restore complete.\n\nRestored files: " + std::to_string(summary.file_count) +
           "\nSafety backup: " + path_text(summary.safety_backup_path);
}

}  // namespace bv
