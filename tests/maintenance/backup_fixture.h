// The workspace folder, the archive readers and writers that the backup and restore tests share.
#pragma once

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/file_lock.h"
#include "support/temp_dir.h"

namespace bv::backup_test {

namespace fs = std::filesystem;
using test::read_text_file;
using test::TempDir;
using test::write_text_file;

// The method field keeps libzip's compression method number, so a test can tell deflated entries
// from stored ones.
struct Member {
    std::string name;
    std::string content;
    int method = 0;
};

// Returns the entries in archive order, which the ordering tests depend on. An archive that cannot
// be opened throws, which fails the calling test.
inline std::vector<Member> read_members(const fs::path& archive_path) {
    int code = 0;
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw std::runtime_error("cannot open " + archive_path.string());
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        // The stat comes before the read because its uncompressed size sets the length of the
        // buffer.
        zip_stat_index(archive, index, 0, &stat);
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        // The name in stat belongs to the open archive, so it is copied into the Member before
        // zip_discard releases it.
        members.push_back({stat.name, content, stat.comp_method});
    }
    zip_discard(archive);
    return members;
}

inline std::vector<std::string> member_names(const fs::path& archive_path) {
    std::vector<std::string> names;
    for (const auto& member : read_members(archive_path))
        names.push_back(member.name);
    return names;
}

// Lists files relative to the folder with forward slashes, sorted because directory iteration has
// no fixed order. Lock files are skipped, so taking a lock does not look like a change; empty
// folders do not show up either.
inline std::vector<std::string> files_below(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory() && !is_document_lock_name(entry.path().filename().string()))
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A workspace folder inside an outer temporary folder, so a test can see that nothing
// lands beside the workspace.
class BackupTest : public ::testing::Test {
protected:
    fs::path root() const { return outer_.path() / "workspace"; }
    void put(const std::string& relative, const std::string& text) const {
        write_text_file(root() / relative, text);
    }
    std::string get(const std::string& relative) const { return read_text_file(root() / relative); }

    TempDir outer_;
};

// Replaces an existing archive at the path and writes names as given, so tests can craft
// conflicting ones. ASSERT needs a void function and leaves only this helper, not the calling
// test.
inline void write_archive(const fs::path& path,
                          const std::vector<std::pair<std::string, std::string>>& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : members) {
        // The final 0 keeps ownership with the caller: libzip reads these bytes only in zip_close,
        // so members must outlive that call and the loop must bind by reference.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace bv::backup_test
