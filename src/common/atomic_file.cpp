#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "common/clock.h"
#include "common/errors.h"
#include "common/random.h"
#include "common/text.h"

namespace bv {

namespace fs = std::filesystem;

namespace detail {

FileSystemCalls real_file_system_calls() {
    return {[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }, ::write,
            ::fsync, ::fchmod, ::rename};
}

FileSystemCalls& file_system_calls() {
    static FileSystemCalls calls = real_file_system_calls();
    return calls;
}

}  // namespace detail

namespace {

constexpr const char* TEMP_MARK = ".tmp-";
constexpr std::size_t TEMP_HEX_DIGITS = 12;

detail::FileSystemCalls& sys() {
    return detail::file_system_calls();
}

std::string errno_text(int code) {
    return std::strerror(code);
}

[[noreturn]] void fail(const fs::path& target, const std::string& what, int code, const fs::path& temp = {}) {
    std::string message = "Could not save " + target.string() + ": " + what + errno_text(code);
    if (!temp.empty())
        message += " (temporary file " + temp.string() + ")";
    throw IoError(message);
}

// The file a chain of symbolic links ends at (the path itself when it is no link);
// a dangling link gives the file it would create.
fs::path resolve_links(const fs::path& target) {
    fs::path current = target;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)) || error)
            return current;
        fs::path next = fs::read_symlink(current, error);
        if (error)
            return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw IoError("Could not save " + target.string() + ": too many levels of symbolic links");
}

void write_all(int fd, std::string_view bytes, const fs::path& target, const fs::path& temp) {
    while (!bytes.empty()) {
        ssize_t written = sys().write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(target, "", errno, temp);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void sync_folder(const fs::path& folder) {
    int fd = sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    sys().fsync(fd);
    ::close(fd);
}

// Root may write anything, so the permission bits decide too: a file nobody may
// write is read-only for this program as well.
bool is_writable(const fs::path& path, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool rename_impossible(int code) {
    return code == EACCES || code == EPERM || code == EROFS || code == EXDEV || code == EBUSY;
}

void overwrite_in_place(const fs::path& destination, std::string_view bytes, const fs::path& target) {
    int fd = sys().open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0);
    if (fd < 0)
        fail(target, "", errno);
    try {
        write_all(fd, bytes, target, {});
        if (sys().fsync(fd) != 0)
            fail(target, "", errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail(target, "", errno);
}

void write_temp(int fd, std::string_view bytes, std::optional<mode_t> mode, const fs::path& target,
                const fs::path& temp) {
    try {
        write_all(fd, bytes, target, temp);
        if (mode && sys().fchmod(fd, *mode) != 0)
            fail(target, "could not keep its permissions: ", errno, temp);
        if (sys().fsync(fd) != 0)
            fail(target, "", errno, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        fail(target, "", code, temp);
    }
}

}  // namespace

void write_file_atomic(const fs::path& target, std::string_view bytes, NewFileAccess access) {
    write_file_atomic(target, bytes, {}, access);
}

void write_file_atomic(const fs::path& target, std::string_view bytes,
                       const std::function<void(const fs::path&)>& announce, NewFileAccess access) {
    const fs::path destination = resolve_links(target);
    struct stat info {};
    const bool exists = ::stat(destination.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        throw IoError("Could not save " + target.string() + ": it is a folder, not a file");
    if (exists && !S_ISREG(info.st_mode))
        throw IoError("Could not save " + target.string() + ": it is not a regular file");
    fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    if (exists && !is_writable(destination, info)) {
        if (::access(folder.c_str(), W_OK) != 0)
            throw IoError("Could not save " + target.string() + ": the folder " + folder.string() +
                          " is read-only");
        throw IoError("Could not save " + target.string() + ": the file is read-only");
    }
    // A new file gets the bits its access asks less the umask; a replaced one keeps its own.
    std::optional<mode_t> mode;
    if (exists)
        mode = info.st_mode & 07777;

    fs::path temp = folder / ("." + destination.filename().string() + TEMP_MARK +
                              hex_encode(secure_random_bytes(TEMP_HEX_DIGITS / 2)));
    if (announce)
        announce(temp);
    const mode_t new_mode = !exists && access == NewFileAccess::Everyone ? 0666 : 0600;
    int fd = sys().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode);
    if (fd < 0) {
        int code = errno;
        if (exists && rename_impossible(code)) {
            overwrite_in_place(destination, bytes, target);
            return;
        }
        fail(target, "", code, temp);
    }
    write_temp(fd, bytes, mode, target, temp);
    if (sys().rename(temp.c_str(), destination.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        if (exists && rename_impossible(code)) {
            overwrite_in_place(destination, bytes, target);
            return;
        }
        fail(target, "", code, temp);
    }
    sync_folder(folder);
}

AtomicFileWriter::AtomicFileWriter(const fs::path& target)
    : target_(target), destination_(resolve_links(target)) {
    struct stat info {};
    const bool exists = ::stat(destination_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        throw IoError("Could not save " + target.string() + ": it is not a regular file");
    if (exists && !is_writable(destination_, info))
        throw IoError("Could not save " + target.string() + ": the file is read-only");
    fs::path folder = destination_.has_parent_path() ? destination_.parent_path() : fs::path(".");
    temp_ = folder / ("." + destination_.filename().string() + TEMP_MARK +
                      hex_encode(secure_random_bytes(TEMP_HEX_DIGITS / 2)));
    fd_ = sys().open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
        fail(target, "", errno, temp_);
    if (exists && sys().fchmod(fd_, info.st_mode & 07777) != 0) {
        int code = errno;
        ::close(fd_);
        ::unlink(temp_.c_str());
        fd_ = -1;
        fail(target, "could not keep its permissions: ", code, temp_);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AtomicFileWriter::write(std::string_view bytes) {
    constexpr std::size_t FLUSH_AT = 1u << 20;
    buffer_.append(bytes);
    if (buffer_.size() >= FLUSH_AT) {
        write_all(fd_, buffer_, target_, temp_);
        buffer_.clear();
    }
}

void AtomicFileWriter::commit() {
    write_all(fd_, buffer_, target_, temp_);
    buffer_.clear();
    if (sys().fsync(fd_) != 0)
        fail(target_, "", errno, temp_);
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp_.c_str());
        fail(target_, "", code, temp_);
    }
    if (sys().rename(temp_.c_str(), destination_.c_str()) != 0) {
        int code = errno;
        ::unlink(temp_.c_str());
        fail(target_, "", code, temp_);
    }
    sync_folder(destination_.has_parent_path() ? destination_.parent_path() : fs::path("."));
}

bool is_atomic_temp_name(const std::string& file_name) {
    auto mark = file_name.rfind(TEMP_MARK);
    if (file_name.size() < 2 || file_name.front() != '.' || mark == std::string::npos || mark < 2)
        return false;
    std::string_view digits = std::string_view(file_name).substr(mark + std::strlen(TEMP_MARK));
    if (digits.size() != TEMP_HEX_DIGITS)
        return false;
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string atomic_temp_target_name(const std::string& file_name) {
    return file_name.substr(1, file_name.rfind(TEMP_MARK) - 1);
}

std::string read_file_bytes(const fs::path& path, std::size_t max_bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IoError("Could not open " + path.string());
    std::error_code error;
    auto size = fs::file_size(path, error);
    if (!error && size > max_bytes)
        throw IoError(path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
    std::string data;
    if (!error)
        data.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        data.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (data.size() > max_bytes)
            throw IoError(path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
    }
    if (in.bad())
        throw IoError("Could not read " + path.string());
    return data;
}

fs::path keep_corrupt_copy(const fs::path& path) {
    fs::path base = path;
    base += ".corrupt-" + file_stamp(now());
    fs::path candidate = base;
    for (int n = 2; fs::exists(candidate); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    std::error_code error;
    fs::copy_file(path, candidate, error);
    if (error)
        throw IoError("Could not keep a copy of " + path.string() + ": " + error.message());
    return candidate;
}

}  // namespace bv
