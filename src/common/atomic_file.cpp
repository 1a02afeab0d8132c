#include "common/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "common/clock.h"
#include "common/errors.h"
#include "common/random.h"
#include "common/text.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::string errno_text() {
    return std::strerror(errno);
}

void write_all(int fd, std::string_view bytes, const fs::path& temp) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("Could not write " + temp.string() + ": " + errno_text());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void write_file_atomic(const fs::path& target, std::string_view bytes) {
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temp =
        folder / ("." + target.filename().string() + ".tmp-" + hex_encode(secure_random_bytes(6)));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw IoError("Could not create " + temp.string() + ": " + errno_text());
    try {
        write_all(fd, bytes, temp);
        if (::fsync(fd) != 0)
            throw IoError("Could not flush " + temp.string() + ": " + errno_text());
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw IoError("Could not close " + temp.string() + ": " + errno_text());
    }
    // Keep the permission bits of the document being replaced.
    std::error_code error;
    auto status = fs::status(target, error);
    if (!error && fs::exists(status))
        fs::permissions(temp, status.permissions(), error);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string reason = errno_text();
        ::unlink(temp.c_str());
        throw IoError("Could not replace " + target.string() + " with " + temp.string() + ": " + reason);
    }
    sync_folder(folder);
}

std::string read_file_bytes(const fs::path& path, std::size_t max_bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IoError("Could not open " + path.string());
    std::string data;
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
