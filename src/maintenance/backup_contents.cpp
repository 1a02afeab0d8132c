#include "maintenance/backup_contents.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/file_lock.h"
#include "common/path_text.h"
#include "common/text.h"
#include "common/unicode.h"
#include "common/zip_archive.h"
#include "maintenance/backup_manager.h"
#include "maintenance/backup_writing.h"
#include "maintenance/restore_journal.h"
#include "maintenance/restore_staging.h"
#include "vault/vault_database.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

// Folder by folder and name by name, as the file system compares names.
bool path_less(const fs::path& left, const fs::path& right) {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](const fs::path& a, const fs::path& b) {
#if defined(_WIN32)
                                            return to_lower_ascii(a.string()) < to_lower_ascii(b.string());
#else
                                            return a.native() < b.native();
#endif
                                        });
}

bool same_file(const fs::path& left, const fs::path& right) {
    std::error_code error;
    return fs::equivalent(left, right, error) && !error;
}

// Two names a file system that ignores letter case takes for one file.
std::string folded_path(const std::string& path) {
    return lower_unicode(path);
}

}  // namespace

bool is_bookkeeping_name(const std::string& name) {
    return is_document_lock_name(name) || is_atomic_temp_name(name) || name == STAGING_DIR ||
           name == JOURNAL_NAME || name == OUTPUT_NOTE_NAME || name.rfind(".write-test", 0) == 0;
}

std::vector<fs::path> data_files(const fs::path& data_dir, const fs::path& skip) {
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(data_dir); entry != fs::end(entry); ++entry) {
        const bool bookkeeping = is_bookkeeping_name(entry->path().filename().string());
        if (bookkeeping && entry->is_directory() && !entry->is_symlink())
            entry.disable_recursion_pending();
        if (bookkeeping || entry->is_symlink() || !fs::is_regular_file(entry->symlink_status()) ||
            same_file(entry->path(), skip))
            continue;
        files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end(), path_less);
    return files;
}

std::optional<std::string> repeated_path(const std::vector<std::string>& paths) {
    std::set<std::string> seen;
    for (const auto& path : paths) {
        if (!seen.insert(folded_path(path)).second)
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> file_and_folder_conflict(const std::vector<std::string>& paths) {
    std::set<std::string> files(paths.begin(), paths.end());
    for (const auto& path : paths) {
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (files.count(path.substr(0, slash)))
                return path.substr(0, slash);
        }
    }
    return std::nullopt;
}

void check_restorable(const std::vector<fs::path>& files, const std::vector<std::string>& names,
                      const fs::path& root) {
    const ZipLimits& limits = BACKUP_ZIP_LIMITS;
    if (files.size() + 1 > limits.max_entries)
        throw IoError("the workspace holds " + std::to_string(files.size()) +
                      " files; a restore accepts at most " + std::to_string(limits.max_entries - 1));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = names[i];
        if (detail::normalize_archive_path(name) != name || !detail::is_restorable_path(name))
            throw IoError(path_text(files[i]) + " has a name a restore could not put back");
        auto size = fs::file_size(files[i]);
        if (size > limits.max_entry_bytes)
            throw IoError(name + " is larger than the " + std::to_string(limits.max_entry_bytes >> 20) +
                          " MiB a restore accepts for one file");
        total += size;
    }
    if (auto twice = repeated_path(names))
        throw IoError(path_text(root / path_from_utf8(*twice)) +
                      " differs from another file only in letter case; a restore could not put both back");
    if (total > limits.max_total_bytes)
        throw IoError("the workspace holds " + std::to_string(total >> 20) +
                      " MiB; a restore accepts at most " + std::to_string(limits.max_total_bytes >> 20) +
                      " MiB");
}

void refuse_workspace_destination(const fs::path& destination, const fs::path& root) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(fs::absolute(destination), error);
    fs::path data = fs::weakly_canonical(root / "data", error);
    fs::path inside = real.lexically_relative(data);
    // An earlier archive in the data folder may be replaced; anything else there is a workbook or
    // another file of the workspace.
    bool in_data = !inside.empty() && *inside.begin() != ".." && real.extension() != ".zip";
    bool is_document =
        std::any_of(BACKUP_FILES.begin(), BACKUP_FILES.end(),
                    [&](const char* name) { return real == fs::weakly_canonical(root / name, error); }) ||
        real == fs::weakly_canonical(root / VAULT_DATABASE_NAME, error);
    if (in_data || is_document)
        throw IoError(path_text(destination) + " is a workspace file; choose another name for the backup");
}

namespace detail {

std::string normalize_archive_path(std::string_view name) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    text = trim(text);
    if (text.empty() || text.front() == '/')
        return {};
    std::vector<std::string> parts;
    for (auto& part : split(text, '/')) {
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
    }
    return join(parts, "/");
}

bool is_restorable_path(std::string_view path) {
    for (const auto& part : split(path, '/')) {
        if (is_bookkeeping_name(part))
            return false;
    }
    if (path.rfind("data/", 0) == 0)
        return true;
    return std::find(BACKUP_FILES.begin(), BACKUP_FILES.end(), path) != BACKUP_FILES.end();
}

}  // namespace detail

std::vector<fs::path> collect_backup_paths(const fs::path& runtime_root) {
    std::vector<fs::path> paths;
    for (const char* name : BACKUP_FILES) {
        fs::path document = runtime_root / name;
        std::error_code error;
        // The vault lives in its database; a backup carries it as its document.
        if (fs::is_regular_file(fs::symlink_status(document, error)) ||
            (document.filename() == "line_vault.json" &&
             fs::is_regular_file(fs::symlink_status(vault_database_path(document), error))))
            paths.push_back(document);
    }
    fs::path data_dir = runtime_root / "data";
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(data_dir, error)))
        paths.push_back(data_dir);
    return paths;
}

}  // namespace bv
