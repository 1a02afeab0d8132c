#include "maintenance/backup_writing.h"

#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "common/path_text.h"
#include "common/zip_writer.h"
#include "maintenance/backup_contents.h"
#include "maintenance/backup_vault_export.h"
#include "maintenance/release_info.h"
#include "maintenance/restore_journal.h"
#include "vault/vault_database.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::time_t modification_time(const fs::path& path) {
    auto when = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(when));
}

// A destination whose folders cannot be made is named with the folder at fault.
void create_destination_folder(const fs::path& destination) {
    std::error_code error;
    if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), error);
    if (error)
        throw IoError("Could not create the folder " + path_text(destination.parent_path()) + ": " +
                      error.message());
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

// The documents that exist, then every file of the data folder.
std::vector<fs::path> workspace_files(const fs::path& runtime_root, const fs::path& destination) {
    std::vector<fs::path> files;
    for (const auto& path : collect_backup_paths(runtime_root)) {
        if (!fs::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        for (const auto& file : data_files(path, destination))
            files.push_back(file);
    }
    return files;
}

}  // namespace

BackupSummary write_backup(const fs::path& destination, const fs::path& runtime_root,
                           const std::optional<std::string>& version) {
    try {
        refuse_workspace_destination(destination, runtime_root);
        std::vector<fs::path> files = workspace_files(runtime_root, destination);
        create_destination_folder(destination);
        Json manifest = {{"created_at", local_iso_timestamp()},
                         {"version", version ? *version : get_app_version()},
                         {"runtime_root", path_text(runtime_root)},
                         {"archived_paths", Json::array()}};
        std::vector<std::string> relatives;
        for (const auto& file : files)
            relatives.push_back(generic_path_text(file.lexically_relative(runtime_root)));
        // The documents are read as no writer has them half-changed, until the archive is
        // whole; the archive's own lock keeps a start-up clean-up away from its temporary file.
        auto locks = lock_documents(runtime_root, relatives);
        std::optional<ExportedVault> vault;
        for (auto& file : files) {
            if (file.filename() == "line_vault.json" && fs::exists(vault_database_path(file)))
                file = vault.emplace(file, fs::absolute(destination)).path();
        }
        check_restorable(files, relatives, runtime_root);
        ZipWriter writer(destination,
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

int remove_noted_output_temporary(const fs::path& root) {
    auto note = read_json_document(root / OUTPUT_NOTE_NAME);
    int removed = 0;
    if (note && note->is_object() && note->contains("temporary") && (*note)["temporary"].is_string()) {
        fs::path temp = path_from_utf8((*note)["temporary"].get<std::string>());
        std::error_code error;
        if (is_atomic_temp_name(path_text(temp.filename())) &&
            fs::is_regular_file(fs::symlink_status(temp, error)) && fs::remove(temp, error))
            ++removed;
    }
    drop_output_note(root);
    return removed;
}

}  // namespace bv
