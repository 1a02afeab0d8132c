#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bv {

// An advisory lock on a lock file, shared by every process and thread that opens the
// same file (flock on POSIX, LockFileEx on Windows), held for the object's lifetime.
// Locks are not re-entrant: one thread must not take the same lock twice.
class FileLock {
public:
    // Blocks until the lock is held; creates the lock file and its folder when missing.
    // Throws IoError naming the lock file when it cannot be opened.
    explicit FileLock(const std::filesystem::path& lock_file);
    // The lock when no one else holds it, otherwise nullopt at once.
    static std::optional<FileLock> try_acquire(const std::filesystem::path& lock_file);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    FileLock() = default;
    void release() noexcept;

#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The lock file that guards a workspace document: ".<name>.lock" beside it. It stays in
// place after use; removing it could let two writers lock different files.
std::filesystem::path document_lock_path(const std::filesystem::path& document);

// Whether a file name is one of the lock files above.
bool is_document_lock_name(const std::string& file_name);

// Holds the lock of one document across its read, change and atomic replace.
class DocumentLock {
public:
    explicit DocumentLock(const std::filesystem::path& document) : lock_(document_lock_path(document)) {}

private:
    FileLock lock_;
};

}  // namespace bv
