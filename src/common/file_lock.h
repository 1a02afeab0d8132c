#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/errors.h"

namespace bv {

enum class LockMode { Exclusive, Shared };

// A wait for another holder gives up after this bound; BALLVANE_LOCK_WAIT_MS replaces it
// (tests shorten it). The notice comes once the wait has lasted LOCK_NOTICE_AFTER.
inline constexpr std::chrono::milliseconds LOCK_WAIT_LIMIT{30000};
inline constexpr std::chrono::milliseconds LOCK_NOTICE_AFTER{1000};
std::chrono::milliseconds lock_wait_limit();

// Shortens the waits of the calling thread for the object's lifetime: a thread that must
// stay responsive (a window's) gives up soon and says why instead of freezing.
class ScopedLockWaitLimit {
public:
    explicit ScopedLockWaitLimit(std::chrono::milliseconds limit);
    ~ScopedLockWaitLimit();
    ScopedLockWaitLimit(const ScopedLockWaitLimit&) = delete;
    ScopedLockWaitLimit& operator=(const ScopedLockWaitLimit&) = delete;

private:
    std::optional<std::chrono::milliseconds> previous_;
};

// Another process kept the lock past the wait bound; nothing was changed.
class LockTimeoutError : public IoError {
public:
    using IoError::IoError;
};

// The lock file cannot be created because its folder is read-only.
class ReadOnlyFolderError : public IoError {
public:
    using IoError::IoError;
};

// Where the "waiting for another Ballvane process..." notice of a long wait goes; the
// core never prints, so nothing hears it unless a front end sets a listener. The
// listener may run on any thread that waits.
void set_lock_wait_listener(std::function<void(const std::string& notice)> listener);

// An advisory lock on a lock file, shared by every process and thread that opens the
// same file (flock on POSIX, LockFileEx on Windows), held for the object's lifetime.
// Locks are not re-entrant: one thread must not take the same lock twice.
class FileLock {
public:
    // Waits while another holder keeps the lock, at most lock_wait_limit(), telling the
    // listener after a moment; `subject` names what the lock guards in those texts (the
    // lock file when empty). Creates the lock file and its folder when missing, never
    // through a symbolic link. Throws LockTimeoutError when the wait runs out,
    // ReadOnlyFolderError when the file cannot be created there, IoError otherwise.
    explicit FileLock(const std::filesystem::path& lock_file, LockMode mode = LockMode::Exclusive,
                      const std::filesystem::path& subject = {});
    // The lock when no one else holds it, otherwise nullopt at once.
    static std::optional<FileLock> try_acquire(const std::filesystem::path& lock_file,
                                               LockMode mode = LockMode::Exclusive);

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

// Whether a file name is one of the lock files above (the workspace's own included).
bool is_document_lock_name(const std::string& file_name);

// The lock of a whole workspace: every writer holds it shared while it changes a
// document, a restore holds it exclusively from its safety backup to the end of its swap.
// It is always taken before any document lock.
std::filesystem::path workspace_lock_path(const std::filesystem::path& workspace_root);

// The workspace a document belongs to: its folder, or the folder above for a file of
// the workspace's "data" folder.
std::filesystem::path workspace_root_of(const std::filesystem::path& document);

// Holds the workspace shared and one document's lock across its read, change and atomic
// replace.
class DocumentLock {
public:
    explicit DocumentLock(const std::filesystem::path& document);

private:
    FileLock workspace_;
    FileLock lock_;
};

}  // namespace bv
