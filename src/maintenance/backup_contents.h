#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// What a backup carries and what a restore may take back from one.

// The existing documents of BACKUP_FILES in list order, then the data folder when it exists.
std::vector<std::filesystem::path> collect_backup_paths(const std::filesystem::path& runtime_root);

// Our own lock files, journals, staging and the temporaries of interrupted saves and
// probes are no workspace files: never archived, never taken from an archive.
bool is_bookkeeping_name(const std::string& name);

// The regular files below the data folder, sorted as the file system compares names,
// without links (a link in the workspace could name any file of the user's), bookkeeping
// and the archive being written (`skip`), which must not be collected into itself.
std::vector<std::filesystem::path> data_files(const std::filesystem::path& data_dir,
                                              const std::filesystem::path& skip);

// The first of the paths that another one names again, letter case aside: one lock would
// be taken twice, and two members would claim one file.
std::optional<std::string> repeated_path(const std::vector<std::string>& paths);

// Every archived path that lies below another one: such an archive would need one name
// to be both a file and a folder.
std::optional<std::string> file_and_folder_conflict(const std::vector<std::string>& paths);

// What a restore would refuse is refused before a backup is written: IoError.
void check_restorable(const std::vector<std::filesystem::path>& files, const std::vector<std::string>& names,
                      const std::filesystem::path& root);

// A backup written over a live document would destroy what it is meant to keep: IoError.
void refuse_workspace_destination(const std::filesystem::path& destination,
                                  const std::filesystem::path& root);

namespace detail {
// A member name as a safe relative "/"-separated path, or empty when it is not one.
std::string normalize_archive_path(std::string_view name);
// A workspace document of BACKUP_FILES or a file below the data folder, never bookkeeping.
bool is_restorable_path(std::string_view path);
}  // namespace detail

}  // namespace bv
