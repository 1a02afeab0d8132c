#include "common/file_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace bv {

namespace fs = std::filesystem;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::mutex& listener_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& listener() {
    static std::function<void(const std::string&)> value;
    return value;
}

void tell_listener(const std::string& notice) {
    std::function<void(const std::string&)> copy;
    {
        std::lock_guard lock(listener_mutex());
        copy = listener();
    }
    if (copy)
        copy(notice);
}

bool is_permission_error(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

std::string subject_text(const fs::path& lock_file, const fs::path& subject) {
    return (subject.empty() ? lock_file : subject).string();
}

[[noreturn]] void fail(const fs::path& lock_file, const std::string& reason) {
    throw IoError("Could not lock " + lock_file.string() + ": " + reason);
}

[[noreturn]] void fail_read_only(const fs::path& lock_file, const fs::path& subject) {
    fs::path folder = lock_file.has_parent_path() ? lock_file.parent_path() : fs::path(".");
    throw ReadOnlyFolderError("Could not change " + subject_text(lock_file, subject) + ": the folder " +
                              folder.string() + " is read-only");
}

void create_folder_of(const fs::path& lock_file, const fs::path& subject) {
    std::error_code error;
    if (lock_file.has_parent_path())
        fs::create_directories(lock_file.parent_path(), error);
    if (error && is_permission_error(error.value()))
        fail_read_only(lock_file, subject);
}

// The process holding the lock file as the system lists it (/proc/locks on Linux), so a
// waiter can name whom it waits for; 0 when it cannot tell.
long holder_pid(const fs::path& lock_file) {
#if defined(__linux__)
    struct stat info {};
    if (::stat(lock_file.c_str(), &info) != 0)
        return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, advisory, access, device;
        long pid = 0;
        // Waiting requests are listed as "N: -> FLOCK ..."; only holders count.
        if (!(fields >> id >> kind >> advisory >> access >> pid >> device) || kind == "->")
            continue;
        unsigned major_number = 0, minor_number = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode) == 3 &&
            major_number == major(info.st_dev) && minor_number == minor(info.st_dev) &&
            inode == info.st_ino && pid > 0)
            return pid;
    }
#else
    (void)lock_file;
#endif
    return 0;
}

std::string waiting_text(const fs::path& lock_file, const fs::path& subject) {
    long pid = holder_pid(lock_file);
    std::string holder = pid > 0 ? " (pid " + std::to_string(pid) + ")" : std::string();
    return "another Ballvane process" + holder + " to finish with " + subject_text(lock_file, subject);
}

// Polls instead of blocking so that the wait can be bounded and reported on any thread.
template <class TryLock>
void wait_for(TryLock try_lock, const fs::path& lock_file, const fs::path& subject) {
    const auto start = steady_clock::now();
    const milliseconds limit = lock_wait_limit();
    bool told = false;
    milliseconds pause{1};
    while (!try_lock()) {
        const auto waited = steady_clock::now() - start;
        if (waited >= limit) {
            const auto ms = limit.count();
            const std::string bound =
                ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
            throw LockTimeoutError("Gave up after " + bound + " waiting for " +
                                   waiting_text(lock_file, subject) + "; nothing was changed.");
        }
        if (!told && waited >= LOCK_NOTICE_AFTER) {
            tell_listener("waiting for " + waiting_text(lock_file, subject) + "...");
            told = true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(50));
    }
}

thread_local std::optional<milliseconds> thread_wait_limit;

milliseconds configured_wait_limit() {
    const char* text = std::getenv("BALLVANE_LOCK_WAIT_MS");
    if (text && *text) {
        char* end = nullptr;
        long long value = std::strtoll(text, &end, 10);
        if (end && *end == '\0' && value >= 0)
            return milliseconds(value);
    }
    return LOCK_WAIT_LIMIT;
}

}  // namespace

milliseconds lock_wait_limit() {
    const milliseconds configured = configured_wait_limit();
    return thread_wait_limit ? std::min(*thread_wait_limit, configured) : configured;
}

ScopedLockWaitLimit::ScopedLockWaitLimit(milliseconds limit) : previous_(thread_wait_limit) {
    thread_wait_limit = limit;
}

ScopedLockWaitLimit::~ScopedLockWaitLimit() {
    thread_wait_limit = previous_;
}

void set_lock_wait_listener(std::function<void(const std::string&)> notice) {
    std::lock_guard lock(listener_mutex());
    listener() = std::move(notice);
}

#if defined(_WIN32)

namespace {

HANDLE open_lock_file(const fs::path& lock_file, const fs::path& subject) {
    create_folder_of(lock_file, subject);
    HANDLE handle = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT)
            fail_read_only(lock_file, subject);
        fail(lock_file, std::system_category().message(static_cast<int>(code)));
    }
    return handle;
}

bool lock_handle(HANDLE handle, LockMode mode) {
    OVERLAPPED overlapped{};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(handle, flags, 0, 1, 0, &overlapped) != 0;
}

}  // namespace

FileLock::FileLock(const fs::path& lock_file, LockMode mode, const fs::path& subject)
    : handle_(open_lock_file(lock_file, subject)) {
    try {
        wait_for([&] { return lock_handle(static_cast<HANDLE>(handle_), mode); }, lock_file, subject);
    } catch (...) {
        release();
        throw;
    }
}

std::optional<FileLock> FileLock::try_acquire(const fs::path& lock_file, LockMode mode) {
    FileLock lock;
    lock.handle_ = open_lock_file(lock_file, {});
    if (!lock_handle(static_cast<HANDLE>(lock.handle_), mode))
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

// Never through a link: a dangling one would create its target, wherever it points. A
// lock file that exists but may not be written is still locked, read-only, so a
// workspace without write access can be read.
int open_lock_file(const fs::path& lock_file, const fs::path& subject) {
    create_folder_of(lock_file, subject);
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0)
        return fd;
    const int code = errno;
    if (code == ELOOP)
        fail(lock_file, "it is a symbolic link");
    if (!is_permission_error(code))
        fail(lock_file, std::strerror(code));
    fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        fail_read_only(lock_file, subject);
    return fd;
}

bool lock_fd(int fd, LockMode mode) {
    int result;
    do {
        result = ::flock(fd, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

// flock locks belong to the open file description, so two threads of one process that
// each open the lock file exclude each other as two processes do.
FileLock::FileLock(const fs::path& lock_file, LockMode mode, const fs::path& subject)
    : fd_(open_lock_file(lock_file, subject)) {
    try {
        wait_for([&] { return lock_fd(fd_, mode); }, lock_file, subject);
    } catch (...) {
        release();
        throw;
    }
}

std::optional<FileLock> FileLock::try_acquire(const fs::path& lock_file, LockMode mode) {
    FileLock lock;
    lock.fd_ = open_lock_file(lock_file, {});
    if (!lock_fd(lock.fd_, mode))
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

fs::path workspace_lock_path(const fs::path& workspace_root) {
    return workspace_root / ".ballvane-workspace.lock";
}

fs::path workspace_root_of(const fs::path& document) {
    fs::path folder = document.has_parent_path() ? document.parent_path() : fs::path(".");
    if (folder.filename() == "data")
        return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    return folder;
}

DocumentLock::DocumentLock(const fs::path& document)
    : workspace_(workspace_lock_path(workspace_root_of(document)), LockMode::Shared, document),
      lock_(document_lock_path(document), LockMode::Exclusive, document) {}

}  // namespace bv
