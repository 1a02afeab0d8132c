#include "maintenance/backup_manager.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/document_update.h"
#include "common/file_lock.h"
#include "common/json_document.h"
#include "common/random.h"
#include "common/text.h"
#include "common/unicode.h"
#include "maintenance/archive_writer.h"
#include "maintenance/release_info.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

const std::string READ_FAILED = "Could not read backup archive: ";
const std::string RESTORE_FAILED = "Could not restore backup archive: ";
constexpr std::size_t MAX_MANIFEST_BYTES = 16u << 20;
constexpr const char* STAGING_DIR = ".restore-staging";
constexpr const char* JOURNAL_NAME = ".restore-journal.json";
// Where a backup notes the temporary file of its archive until the archive is in place.
constexpr const char* OUTPUT_NOTE_NAME = ".backup-output.json";

std::string path_text(const fs::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string generic_text(const fs::path& path) {
    auto text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

fs::path from_utf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string zip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// --- writing ---------------------------------------------------------------

std::time_t modification_time(const fs::path& path) {
    auto when = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(when));
}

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

// Our own lock files, journals, staging and the temporaries of interrupted saves and
// probes are no workspace files: never archived, never taken from an archive.
bool is_bookkeeping_name(const std::string& name) {
    return is_document_lock_name(name) || is_atomic_temp_name(name) || name == STAGING_DIR ||
           name == JOURNAL_NAME || name == OUTPUT_NOTE_NAME || name.rfind(".write-test", 0) == 0;
}

// Links are never followed: a link in the workspace could name any file of the user's.
std::vector<fs::path> data_files(const fs::path& data_dir, const fs::path& skip) {
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(data_dir); entry != fs::end(entry); ++entry) {
        const bool bookkeeping = is_bookkeeping_name(entry->path().filename().string());
        if (bookkeeping && entry->is_directory() && !entry->is_symlink())
            entry.disable_recursion_pending();
        // The archive being replaced must not be collected into itself.
        if (bookkeeping || entry->is_symlink() || !fs::is_regular_file(entry->symlink_status()) ||
            same_file(entry->path(), skip))
            continue;
        files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end(), path_less);
    return files;
}

// --- reading ---------------------------------------------------------------

ZipHandle open_archive(const fs::path& path) {
    int code = 0;
    // libzip takes UTF-8 names on every platform.
    zip_t* archive = zip_open(path_text(path).c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw BackupError(READ_FAILED + zip_error_text(code));
    return ZipHandle(archive);
}

std::vector<std::string> member_names(zip_t* archive) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        throw BackupError(READ_FAILED + std::string(zip_strerror(archive)));
    if (static_cast<std::uint64_t>(count) > MAX_ARCHIVE_MEMBERS)
        throw BackupError(READ_FAILED + "the archive holds more than " + std::to_string(MAX_ARCHIVE_MEMBERS) +
                          " members");
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            throw BackupError(READ_FAILED + std::string(zip_strerror(archive)));
        names.emplace_back(name);
    }
    return names;
}

// Inflates one member, trusting neither its header nor its stream: the size must stay
// under the cap and match the header exactly. nullopt when it does not.
std::optional<std::string> read_member(zip_t* archive, const std::string& name, std::uint64_t cap) {
    zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_GUESS);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        return std::nullopt;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > cap)
        return std::nullopt;
    std::unique_ptr<zip_file_t, ZipFileClose> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(stat.size));
    char chunk[65536];
    while (true) {
        zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(read));
        if (bytes.size() > stat.size)
            return std::nullopt;
    }
    if (bytes.size() != stat.size)
        return std::nullopt;
    return bytes;
}

std::optional<Json> read_manifest(zip_t* archive, const std::set<std::string>& names) {
    if (!names.count(MANIFEST_NAME))
        return std::nullopt;
    const auto bytes = read_member(archive, MANIFEST_NAME, MAX_MANIFEST_BYTES);
    auto manifest = bytes ? parse_json_text(*bytes) : std::nullopt;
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

// Refuses a destination that would land outside the root, also through a linked folder.
fs::path restore_destination(const fs::path& root, const std::string& relative) {
    fs::path target = root / from_utf8(relative);
    std::error_code error;
    fs::path real_root = fs::weakly_canonical(root, error);
    fs::path real_parent = error ? fs::path() : fs::weakly_canonical(target.parent_path(), error);
    fs::path inside = error ? fs::path() : real_parent.lexically_relative(real_root);
    if (error || inside.empty() || *inside.begin() == "..")
        throw BackupError(RESTORE_FAILED + relative + " would be written outside the workspace");
    return target;
}

BackupError restore_failure(const std::string& reason) {
    return BackupError(RESTORE_FAILED + reason);
}

// Inflates one member straight into a new file, with the checks of read_member, so a
// restore never holds a member in memory.
std::uint64_t extract_member(zip_t* archive, const std::string& name, std::uint64_t cap,
                             const fs::path& destination) {
    zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_GUESS);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw restore_failure(zip_strerror(archive));
    if (!(stat.valid & ZIP_STAT_SIZE))
        throw restore_failure("member " + name + " does not state its size");
    if (stat.size > cap)
        throw restore_failure("member " + name + " is larger than the limit of " + std::to_string(cap) +
                              " bytes");
    std::unique_ptr<zip_file_t, ZipFileClose> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        throw restore_failure(zip_strerror(archive));
    fs::create_directories(destination.parent_path());
    // The member replaces a document that may hold password hashes: the user's alone.
    int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw restore_failure("could not write " + destination.string() + ": " + std::strerror(errno));
    std::uint64_t total = 0;
    char chunk[65536];
    bool written = true;
    while (written) {
        zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0) {
            ::close(fd);
            throw restore_failure(zip_file_strerror(file.get()));
        }
        if (read == 0)
            break;
        total += static_cast<std::uint64_t>(read);
        if (total > stat.size) {
            ::close(fd);
            throw restore_failure("member " + name + " inflates to more than the " +
                                  std::to_string(stat.size) + " bytes its header states");
        }
        written = ::write(fd, chunk, static_cast<std::size_t>(read)) == read;
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written)
        throw restore_failure("could not write " + destination.string() + ": " + std::strerror(errno));
    if (total != stat.size)
        throw restore_failure("member " + name + " inflates to " + std::to_string(total) +
                              " bytes, not the " + std::to_string(stat.size) + " its header states");
    return total;
}

// A live folder where a member's file goes, or a live file where its folder goes,
// would stop the swap half-way; it is refused before anything is written.
void refuse_blocked_destination(const fs::path& root, const std::string& relative) {
    std::error_code error;
    fs::path target = root / from_utf8(relative);
    if (fs::is_directory(fs::symlink_status(target, error)))
        throw BackupError(RESTORE_FAILED + relative + " is a folder in the workspace");
    for (fs::path folder = target.parent_path(); folder != root && folder.has_relative_path();
         folder = folder.parent_path()) {
        auto status = fs::symlink_status(folder, error);
        if (fs::exists(status) && !fs::is_directory(fs::status(folder, error)))
            throw BackupError(RESTORE_FAILED + path_text(folder.lexically_relative(root)) +
                              " is a file in the workspace where the archive has a folder");
    }
}

// Every member is inflated into the staging folder and checked before the workspace
// is touched, so a damaged or hostile archive changes nothing.
void stage_members(const fs::path& backup_path, const fs::path& root, const std::vector<std::string>& paths) {
    ZipHandle archive = open_archive(backup_path);
    std::uint64_t total = 0;
    for (const auto& relative : paths) {
        fs::path target = restore_destination(root, relative);
        refuse_blocked_destination(root, relative);
        try {
            total +=
                extract_member(archive.get(), relative, std::min(MAX_MEMBER_BYTES, MAX_RESTORE_BYTES - total),
                               root / STAGING_DIR / from_utf8(relative));
        } catch (const fs::filesystem_error& error) {
            throw restore_failure(error.what());
        }
    }
}

// Moves every staged member that is still staged over its live file; run again after
// an interruption it finishes the rest. Locks are held by the caller.
void swap_staged(const fs::path& root, const std::vector<std::string>& paths) {
    for (const auto& relative : paths) {
        fs::path staged = root / STAGING_DIR / from_utf8(relative);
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
    fs::path data = root / "data";
    std::error_code ignored;
    int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A lock file that a read-only folder cannot hold guards nothing: no writer can take it
// either, so no one writes that document meanwhile.
std::vector<FileLock> lock_documents(const fs::path& root, const std::vector<std::string>& paths) {
    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    std::vector<FileLock> locks;
    for (const auto& relative : sorted) {
        fs::path document = root / from_utf8(relative);
        try {
            locks.emplace_back(document_lock_path(document), LockMode::Exclusive, document);
        } catch (const ReadOnlyFolderError&) {
        }
    }
    return locks;
}

// A swap also holds the vault's database, which a restored document replaces; its lock
// comes after the document's, as every vault operation takes it.
std::vector<FileLock> lock_swap_targets(const fs::path& root, const std::vector<std::string>& paths) {
    auto locks = lock_documents(root, paths);
    if (std::find(paths.begin(), paths.end(), "line_vault.json") != paths.end())
        locks.emplace_back(document_lock_path(root / VAULT_DATABASE_NAME));
    return locks;
}

// Two names a file system that ignores letter case takes for one file.
std::string folded_path(const std::string& path) {
    return lower_unicode(path);
}

// The first of the paths that another one names again, letter case aside: one lock would
// be taken twice, and two members would claim one file.
std::optional<std::string> repeated_path(const std::vector<std::string>& paths) {
    std::set<std::string> seen;
    for (const auto& path : paths) {
        if (!seen.insert(folded_path(path)).second)
            return path;
    }
    return std::nullopt;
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
        throw BackupError(RESTORE_FAILED + "the interrupted restore recorded in " +
                          path_text(root / JOURNAL_NAME) + " names " + *twice +
                          " twice; it was left as it is");
    return paths;
}

void clear_staging(const fs::path& root) {
    std::error_code ignored;
    fs::remove_all(root / STAGING_DIR, ignored);
}

// Finishes a recorded swap (its members are all staged, so it can always go forward)
// or drops an unrecorded staging. The caller holds the restore lock and the workspace
// exclusively.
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
        throw BackupError(RESTORE_FAILED + error.what());
    }
}

// The temporary file of a backup's archive, noted in the workspace while it exists: one
// outside the workspace is found by nothing else after a kill.
// A workspace that cannot take the note (a read-only one) only loses that clean-up.
void note_output_temporary(const fs::path& root, const fs::path& temp) {
    try {
        write_file_atomic(root / OUTPUT_NOTE_NAME, dump_json_document(Json{{"temporary", path_text(temp)}}));
    } catch (const IoError&) {
    }
}

void drop_output_note(const fs::path& root) {
    std::error_code ignored;
    fs::remove(root / OUTPUT_NOTE_NAME, ignored);
}

// A noted temporary that is still there belongs to a backup that was killed; the caller
// holds the backup lock, so no backup is writing it now.
int remove_noted_output_temporary(const fs::path& root) {
    auto note = read_json_document(root / OUTPUT_NOTE_NAME);
    int removed = 0;
    if (note && note->is_object() && note->contains("temporary") && (*note)["temporary"].is_string()) {
        fs::path temp = from_utf8((*note)["temporary"].get<std::string>());
        std::error_code error;
        if (is_atomic_temp_name(path_text(temp.filename())) &&
            fs::is_regular_file(fs::symlink_status(temp, error)) && fs::remove(temp, error))
            ++removed;
    }
    drop_output_note(root);
    return removed;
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

// Every archived path that lies below another one: such an archive would need one name
// to be both a file and a folder.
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

// What a restore would refuse is refused before a backup is written.
void check_restorable(const std::vector<fs::path>& files, const std::vector<std::string>& names,
                      const fs::path& root) {
    if (files.size() + 1 > MAX_ARCHIVE_MEMBERS)
        throw IoError("the workspace holds " + std::to_string(files.size()) +
                      " files; a restore accepts at most " + std::to_string(MAX_ARCHIVE_MEMBERS - 1));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = names[i];
        if (detail::normalize_archive_path(name) != name || !detail::is_restorable_path(name))
            throw IoError(path_text(files[i]) + " has a name a restore could not put back");
        auto size = fs::file_size(files[i]);
        if (size > MAX_MEMBER_BYTES)
            throw IoError(name + " is larger than the " + std::to_string(MAX_MEMBER_BYTES >> 20) +
                          " MiB a restore accepts for one file");
        total += size;
    }
    if (auto twice = repeated_path(names))
        throw IoError(path_text(root / from_utf8(*twice)) +
                      " differs from another file only in letter case; a restore could not put both back");
    if (total > MAX_RESTORE_BYTES)
        throw IoError("the workspace holds " + std::to_string(total >> 20) +
                      " MiB; a restore accepts at most " + std::to_string(MAX_RESTORE_BYTES >> 20) + " MiB");
}

// The vault's document as a backup carries it, written from the database into a
// temporary file that lives as long as the backup needs it: beside the document, where
// the document's lock (held by the backup) keeps a start-up clean-up away and a killed
// backup's file is removed by the next start, or beside the archive when the workspace
// is read-only.
fs::path exported_vault_path(const fs::path& document, const fs::path& destination) {
    const fs::path& beside = ::access(document.parent_path().c_str(), W_OK) == 0 ? document : destination;
    return beside.parent_path() /
           ("." + beside.filename().string() + ".tmp-" + hex_encode(secure_random_bytes(6)));
}

class ExportedVault {
public:
    ExportedVault(const fs::path& document, const fs::path& destination)
        : path_(exported_vault_path(document, destination)) {
        std::ofstream out(path_, std::ios::binary);
        auto vault = VaultDatabase::open_for_backup(document);
        if (out && vault) {
            SqliteTransaction reading(vault->connection(), SqliteTransaction::Kind::read);
            write_vault_document(vault->connection(), [&](std::string_view text) {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
            });
        }
        out.close();
        if (!out) {
            remove();
            throw IoError("Could not write " + path_text(path_));
        }
    }
    ExportedVault(const ExportedVault&) = delete;
    ExportedVault& operator=(const ExportedVault&) = delete;
    ~ExportedVault() { remove(); }

    const fs::path& path() const { return path_; }

private:
    void remove() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }

    fs::path path_;
};

// A backup written over a live document would destroy what it is meant to keep.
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

}  // namespace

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

std::string default_backup_filename(const std::optional<std::string>& version,
                                    const std::optional<std::string>& timestamp) {
    std::string safe_version = version ? *version : get_app_version();
    std::replace(safe_version.begin(), safe_version.end(), '/', '-');
    std::replace(safe_version.begin(), safe_version.end(), ' ', '-');
    std::string stamp = timestamp ? *timestamp : file_stamp(now());
    return "Ballvane-backup-" + safe_version + "-" + stamp + ".zip";
}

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

namespace {

// A destination whose folders cannot be made is named with the folder at fault.
void create_destination_folder(const fs::path& destination) {
    std::error_code error;
    if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), error);
    if (error)
        throw IoError("Could not create the folder " + path_text(destination.parent_path()) + ": " +
                      error.message());
}

// The backup itself; the caller holds the workspace's backup lock, which also keeps a
// start-up clean-up away from the archive's temporary file.
BackupSummary write_backup(const fs::path& destination, const fs::path& runtime_root,
                           const std::optional<std::string>& version) {
    try {
        refuse_workspace_destination(destination, runtime_root);
        std::vector<fs::path> files;
        for (const auto& path : collect_backup_paths(runtime_root)) {
            if (!fs::is_directory(path)) {
                files.push_back(path);
                continue;
            }
            for (const auto& file : data_files(path, destination))
                files.push_back(file);
        }
        create_destination_folder(destination);
        Json manifest = {{"created_at", local_iso_timestamp()},
                         {"version", version ? *version : get_app_version()},
                         {"runtime_root", path_text(runtime_root)},
                         {"archived_paths", Json::array()}};
        std::vector<std::string> relatives;
        for (const auto& file : files)
            relatives.push_back(generic_text(file.lexically_relative(runtime_root)));
        // The documents are read as no writer has them half-changed, until the archive is
        // whole; the archive's own lock keeps a start-up clean-up away from its temporary file.
        auto locks = lock_documents(runtime_root, relatives);
        std::optional<ExportedVault> vault;
        for (auto& file : files) {
            if (file.filename() == "line_vault.json" && fs::exists(vault_database_path(file)))
                file = vault.emplace(file, fs::absolute(destination)).path();
        }
        check_restorable(files, relatives, runtime_root);
        ArchiveWriter writer(destination,
                             [&](const fs::path& temp) { note_output_temporary(runtime_root, temp); });
        for (std::size_t i = 0; i < files.size(); ++i)
            writer.add_file(relatives[i], files[i], modification_time(files[i]));
        for (const auto& name : relatives)
            manifest["archived_paths"].push_back(name);
        writer.add_bytes(MANIFEST_NAME, dump_json_document(manifest));
        writer.finish();
        drop_output_note(runtime_root);
        return {destination, static_cast<int>(relatives.size()), relatives};
    } catch (const fs::filesystem_error& error) {
        throw IoError(error.what());
    } catch (const Json::exception& error) {
        throw IoError(error.what());
    }
}

}  // namespace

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
    ZipHandle archive = open_archive(backup_path);
    std::vector<std::string> listed = member_names(archive.get());
    std::set<std::string> names(listed.begin(), listed.end());
    // Two members of one name leave it open which content is meant; such an archive is
    // damaged or crafted, so none of it is trusted.
    if (names.size() != listed.size()) {
        std::sort(listed.begin(), listed.end());
        auto twice = std::adjacent_find(listed.begin(), listed.end());
        throw BackupError(READ_FAILED + "the archive holds more than one member named " + *twice);
    }
    if (auto twice = repeated_path(listed))
        throw BackupError(READ_FAILED + "the archive holds more than one member named " + *twice +
                          " when letter case is ignored");
    auto manifest = read_manifest(archive.get(), names);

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
        throw BackupError(RESTORE_FAILED + error.message());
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
        auto locks = lock_swap_targets(runtime_root, inspection.archived_paths);
        write_json_document(runtime_root / JOURNAL_NAME, Json{{"paths", inspection.archived_paths}});
        swap_staged(runtime_root, inspection.archived_paths);
        fs::remove(runtime_root / JOURNAL_NAME);
    } catch (const std::exception& failure) {
        throw BackupError(RESTORE_FAILED + std::string(failure.what()) +
                          "\nThe workspace before the restore is kept in " + path_text(safety));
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
