/*
 * Unpacks a backup's members into a staging folder under the workspace root and decides where each
 * may land, leaving the live files alone. stage_members checks a path's destination first and
 * extracts it second, so a refused member is never written, though members before it may already
 * be staged. Archive and file system errors both leave as BackupError with one common prefix.
 */
#include "maintenance/restore_staging.h"

#include <system_error>

#include "common/path_text.h"
#include "common/zip_archive.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

// A live folder where a member's file goes, or a live file where its folder goes,
// would stop the swap half-way; it is refused before anything is written.
void refuse_blocked_destination(const fs::path& root, const std::string& relative) {
    std::error_code error;
    fs::path target = root / path_from_utf8(relative);
    if (fs::is_directory(fs::symlink_status(target, error)))
        throw restore_failure(relative + " is a folder in the workspace");
    // Climbs from the parent towards the root: for a/b/c.json it looks at a/b, then a.
    for (fs::path folder = target.parent_path(); folder != root && folder.has_relative_path();
         folder = folder.parent_path()) {
        auto status = fs::symlink_status(folder, error);
        // symlink_status sees the entry itself and status follows it, so a link to a folder passes
        // while a link to a file or to nothing is refused.
        if (fs::exists(status) && !fs::is_directory(fs::status(folder, error)))
            throw restore_failure(path_text(folder.lexically_relative(root)) +
                                  " is a file in the workspace where the archive has a folder");
    }
}

}  // namespace

BackupError restore_failure(const std::string& reason) {
    return BackupError(RESTORE_FAILED + reason);
}

fs::path restore_destination(const fs::path& root, const std::string& relative) {
    fs::path target = root / path_from_utf8(relative);
    std::error_code error;
    fs::path real_root = fs::weakly_canonical(root, error);
    fs::path real_parent = error ? fs::path() : fs::weakly_canonical(target.parent_path(), error);
    fs::path inside = error ? fs::path() : real_parent.lexically_relative(real_root);
    // A member directly in the root gives "." and passes; a parent that resolves through a link to
    // a place outside starts with "..".
    if (error || inside.empty() || *inside.begin() == "..")
        throw restore_failure(relative + " would be written outside the workspace");
    return target;
}

void stage_members(const fs::path& backup_path, const fs::path& root, const std::vector<std::string>& paths) {
    try {
        ZipArchive archive = ZipArchive::open_file(backup_path, BACKUP_ZIP_LIMITS);
        for (const auto& relative : paths) {
            // Called for its check alone; the returned path is not needed until the swap.
            restore_destination(root, relative);
            refuse_blocked_destination(root, relative);
            archive.extract(relative, root / STAGING_DIR / path_from_utf8(relative));
        }
    } catch (const ZipError& error) {
        throw restore_failure(error.what());
    } catch (const fs::filesystem_error& error) {
        throw restore_failure(error.what());
    }
}

void clear_staging(const fs::path& root) {
    std::error_code ignored;
    fs::remove_all(root / STAGING_DIR, ignored);
}

}  // namespace bv
