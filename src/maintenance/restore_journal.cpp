#include "maintenance/restore_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/atomic_file.h"
#include "common/document_update.h"
#include "common/json_document.h"
#include "common/path_text.h"
#include "maintenance/backup_contents.h"
#include "maintenance/backup_manager.h"
#include "maintenance/restore_staging.h"
#include "vault/vault_database.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves every staged member that is still staged over its live file; run again after
// an interruption it finishes the rest. Locks are held by the caller.
void swap_staged(const fs::path& root, const std::vector<std::string>& paths) {
    for (const auto& relative : paths) {
        fs::path staged = root / STAGING_DIR / path_from_utf8(relative);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(staged, error)))
            continue;
        fs::path target = restore_destination(root, relative);
        fs::create_directories(target.parent_path());
        // The restored vault document replaces the database: the next use of the vault
        // migrates it into a new one. Removed first, a database never outlives the swap.
        if (relative == "line_vault.json")
            remove_vault_database(target);
        if (detail::file_system_calls().rename(staged.c_str(), target.c_str()) != 0)
            throw IoError("could not move " + path_text(staged) + " to " + path_text(target) + ": " +
                          std::strerror(errno));
    }
    sync_folder(root / "data");
    sync_folder(root);
}

// A swap also holds the vault's database, which a restored document replaces; its lock
// comes after the document's, as every vault operation takes it.
std::vector<FileLock> lock_swap_targets(const fs::path& root, const std::vector<std::string>& paths) {
    auto locks = lock_documents(root, paths);
    if (std::find(paths.begin(), paths.end(), "line_vault.json") != paths.end())
        locks.emplace_back(document_lock_path(root / VAULT_DATABASE_NAME));
    return locks;
}

// A journal that names one path twice was not written by a restore; the swap it
// records is left alone rather than guessed at.
std::vector<std::string> journal_paths(const fs::path& root) {
    auto journal = read_json_document(root / JOURNAL_NAME);
    std::vector<std::string> paths;
    if (!journal || !journal->is_object() || !journal->contains("paths") || !(*journal)["paths"].is_array())
        return paths;
    for (const auto& item : (*journal)["paths"]) {
        if (!item.is_string())
            continue;
        std::string safe = detail::normalize_archive_path(item.get<std::string>());
        if (!safe.empty() && detail::is_restorable_path(safe))
            paths.push_back(safe);
    }
    if (auto twice = repeated_path(paths))
        throw restore_failure("the interrupted restore recorded in " + path_text(root / JOURNAL_NAME) +
                              " names " + *twice + " twice; it was left as it is");
    return paths;
}

}  // namespace

std::vector<FileLock> lock_documents(const fs::path& root, const std::vector<std::string>& paths) {
    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    std::vector<FileLock> locks;
    for (const auto& relative : sorted) {
        fs::path document = root / path_from_utf8(relative);
        try {
            locks.emplace_back(document_lock_path(document), LockMode::Exclusive, document);
        } catch (const ReadOnlyFolderError&) {
        }
    }
    return locks;
}

void swap_recorded(const fs::path& root, const std::vector<std::string>& paths) {
    auto locks = lock_swap_targets(root, paths);
    write_json_document(root / JOURNAL_NAME, Json{{"paths", paths}});
    swap_staged(root, paths);
    fs::remove(root / JOURNAL_NAME);
}

bool finish_interrupted_restore(const fs::path& root) {
    std::error_code error;
    const bool recorded = fs::exists(root / JOURNAL_NAME, error);
    if (!recorded && !fs::exists(root / STAGING_DIR, error))
        return false;
    if (recorded) {
        auto paths = journal_paths(root);
        auto locks = lock_swap_targets(root, paths);
        swap_staged(root, paths);
        fs::remove(root / JOURNAL_NAME, error);
    }
    clear_staging(root);
    return true;
}

bool restore_pending(const fs::path& root) {
    std::error_code error;
    return fs::exists(root / JOURNAL_NAME, error) || fs::exists(root / STAGING_DIR, error);
}

}  // namespace bv
