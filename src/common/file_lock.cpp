#include "common/file_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "common/errors.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

void create_folder_of(const fs::path& lock_file) {
    std::error_code error;
    if (lock_file.has_parent_path())
        fs::create_directories(lock_file.parent_path(), error);
}

[[noreturn]] void fail(const fs::path& lock_file, const std::string& reason) {
    throw IoError("Could not lock " + lock_file.string() + ": " + reason);
}

}  // namespace

#if defined(_WIN32)

namespace {

HANDLE open_lock_file(const fs::path& lock_file) {
    create_folder_of(lock_file);
    HANDLE handle = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail(lock_file, std::system_category().message(static_cast<int>(GetLastError())));
    return handle;
}

bool lock_handle(HANDLE handle, bool wait) {
    OVERLAPPED overlapped{};
    DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(handle, flags, 0, 1, 0, &overlapped) != 0;
}

}  // namespace

FileLock::FileLock(const fs::path& lock_file) : handle_(open_lock_file(lock_file)) {
    if (!lock_handle(static_cast<HANDLE>(handle_), true)) {
        auto reason = std::system_category().message(static_cast<int>(GetLastError()));
        release();
        fail(lock_file, reason);
    }
}

std::optional<FileLock> FileLock::try_acquire(const fs::path& lock_file) {
    FileLock lock;
    lock.handle_ = open_lock_file(lock_file);
    if (!lock_handle(static_cast<HANDLE>(lock.handle_), false))
        return std::nullopt;
    return lock;
}

void FileLock::release() noexcept {
    if (!handle_)
        return;
    OVERLAPPED overlapped{};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &overlapped);
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

#else

namespace {

int open_lock_file(const fs::path& lock_file) {
    create_folder_of(lock_file);
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(lock_file, std::strerror(errno));
    return fd;
}

// flock locks belong to the open file description, so two threads of one process that
// each open the lock file exclude each other as two processes do.
int lock_fd(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FileLock::FileLock(const fs::path& lock_file) : fd_(open_lock_file(lock_file)) {
    if (lock_fd(fd_, LOCK_EX) != 0) {
        std::string reason = std::strerror(errno);
        release();
        fail(lock_file, reason);
    }
}

std::optional<FileLock> FileLock::try_acquire(const fs::path& lock_file) {
    FileLock lock;
    lock.fd_ = open_lock_file(lock_file);
    if (lock_fd(lock.fd_, LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return lock;
}

void FileLock::release() noexcept {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

#endif

FileLock::~FileLock() {
    release();
}

fs::path document_lock_path(const fs::path& document) {
    fs::path folder = document.has_parent_path() ? document.parent_path() : fs::path(".");
    return folder / ("." + document.filename().string() + ".lock");
}

bool is_document_lock_name(const std::string& file_name) {
    const std::string suffix = ".lock";
    return file_name.size() > suffix.size() + 1 && file_name.front() == '.' &&
           file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace bv
