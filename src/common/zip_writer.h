#pragma once

#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct zip;

namespace bv {

// Writes a new zip archive (every member deflated) straight to a temporary file beside
// the destination and renames it over the destination once it is whole and on disk, so
// no member and no archive is ever held in memory. Files are read when finish() runs:
// the caller keeps them unchanged until then. Failures are IoError.
class ZipWriter {
public:
    // `announce` hears the temporary file's path before it is created, so that a backup
    // outside the workspace can be recorded and its temporary removed after a crash.
    ZipWriter(const std::filesystem::path& destination,
              std::function<void(const std::filesystem::path& temp)> announce);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    void add_file(const std::string& name, const std::filesystem::path& file,
                  std::optional<std::time_t> mtime);
    void add_bytes(const std::string& name, std::string bytes);
    void finish();

    // The writer's state as the archive's source sees it.
    struct Output;

private:
    void added(long long index, std::optional<std::time_t> mtime);

    std::unique_ptr<Output> output_;
    struct zip* archive_ = nullptr;
    std::deque<std::string> contents_;
};

}  // namespace bv
