#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bv {

// Saves the bytes as the target's new content in one step: a temporary file in the
// folder of the file the target names (through symbolic links), flushed and fsynced,
// given the target's permission bits, renamed over it, and the folder fsynced. A
// read-only target is refused. Only where no rename is possible (a folder without write
// access, a target on its own mount) and the target itself is writable is it
// overwritten in place. Throws IoError naming the target; the temporary file appears
// only as detail. On failure the target keeps its previous content.
// A file the save creates is the user's alone unless `access` says otherwise (the
// workspace holds password hashes); both forms are narrowed by the umask.
enum class NewFileAccess { OwnerOnly, Everyone };
void write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                       NewFileAccess access = NewFileAccess::OwnerOnly);
// The same, telling `announce` the temporary file's path before it is created, so that a
// save outside the workspace can be recorded and its temporary removed after a crash.
void write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                       const std::function<void(const std::filesystem::path& temp)>& announce,
                       NewFileAccess access = NewFileAccess::OwnerOnly);

// The same save for content written piece by piece, so that a large file is never held
// whole: write() appends to the temporary file, commit() puts it in place. Destroyed
// without commit() it removes the temporary file and leaves the target as it was. The
// target must be a regular file or missing; no in-place fallback is made.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    void write(std::string_view bytes);
    void commit();
    const std::filesystem::path& temporary_path() const { return temp_; }

private:
    std::filesystem::path target_;
    std::filesystem::path destination_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string buffer_;
};

// Reads a whole file; throws IoError when it cannot be opened or is larger than max_bytes.
std::string read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes = 256u << 20);

// Copies an unreadable document aside as "<name>.corrupt-<YYYYmmdd-HHMMSS>" (a
// numbered suffix when that name is taken) and returns the new path.
std::filesystem::path keep_corrupt_copy(const std::filesystem::path& path);

// Whether a file name is a temporary file of write_file_atomic: ".<name>.tmp-<hex>".
bool is_atomic_temp_name(const std::string& file_name);
// The document a temporary file of write_file_atomic was written for.
std::string atomic_temp_target_name(const std::string& file_name);

namespace detail {
// The system calls of a save, replaceable in tests to watch or fail them.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*rename)(const char* from, const char* to);
};
FileSystemCalls& file_system_calls();
FileSystemCalls real_file_system_calls();
}  // namespace detail

}  // namespace bv
