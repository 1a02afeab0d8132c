/*
 * Builds a zip archive through libzip and puts it in place by writing a temporary file beside the
 * destination and renaming it over. Adding an entry only registers it; libzip reads, compresses
 * and writes the contents during zip_close in finish(). For that it calls archive_source, which
 * passes the writing commands to helpers working on one shared Output: begin, write and seek, then
 * commit or rollback. Without a successful finish(), the destructor discards the archive and
 * unlinks the temporary file.
 */
#include "common/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/random.h"
#include "common/text.h"

namespace bv {

namespace fs = std::filesystem;

struct ZipWriter::Output {
    fs::path destination;
    std::function<void(const fs::path&)> announce;
    // Empty when there is nothing to remove; rollback_write unlinks whatever name stands here.
    fs::path temp;
    int fd = -1;
    // Where the next write goes: write_at hands it to pwrite, so the descriptor's own position
    // plays no part.
    std::uint64_t offset = 0;
    zip_error_t error{};
};

namespace {

[[noreturn]] void fail(const std::string& text) {
    throw IoError("Could not write the archive: " + text);
}

// Takes errno as the failed call left it, so nothing that may change it can come in between. The
// -1 tells libzip to fetch the stored error with ZIP_SOURCE_ERROR.
zip_int64_t system_failure(ZipWriter::Output& out, int code) {
    zip_error_set(&out.error, code, errno);
    return -1;
}

// On POSIX systems a rename is sure to outlast a crash only once its folder is synced too.
// Failures are ignored because the new archive is already in place by then.
void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A new archive is the owner's alone; one it replaces keeps its own bits.
zip_int64_t begin_write(ZipWriter::Output& out) {
    fs::path folder = out.destination.has_parent_path() ? out.destination.parent_path() : fs::path(".");
    out.temp =
        folder / ("." + out.destination.filename().string() + ".tmp-" + hex_encode(secure_random_bytes(6)));
    struct stat info {};
    const bool exists = ::stat(out.destination.c_str(), &info) == 0;
    // Told before the file exists, so the receiver knows the name even if the process dies right
    // after the open.
    if (out.announce)
        out.announce(out.temp);
    out.fd = ::open(out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0)
        return system_failure(out, ZIP_ER_TMPOPEN);
    // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640. fchmod is
    // not subject to the umask, as the mode given to open is.
    if (exists && ::fchmod(out.fd, info.st_mode & 07777) != 0)
        return system_failure(out, ZIP_ER_TMPOPEN);
    out.offset = 0;
    return 0;
}

zip_int64_t write_at(ZipWriter::Output& out, const void* data, zip_uint64_t length) {
    const char* bytes = static_cast<const char*>(data);
    zip_uint64_t left = length;
    while (left > 0) {
        // pwrite may take fewer bytes than asked: of 10 bytes at offset 100 it may write 6, and
        // the next round writes the other 4 at 106.
        ssize_t written = ::pwrite(out.fd, bytes, left, static_cast<off_t>(out.offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return system_failure(out, ZIP_ER_WRITE);
        bytes += written;
        left -= static_cast<zip_uint64_t>(written);
        out.offset += static_cast<zip_uint64_t>(written);
    }
    return static_cast<zip_int64_t>(length);
}

zip_int64_t seek_write(ZipWriter::Output& out, void* data, zip_uint64_t length) {
    auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &out.error);
    if (!args)
        return -1;
    struct stat info {};
    if (::fstat(out.fd, &info) != 0)
        return system_failure(out, ZIP_ER_SEEK);
    // An offset counts from the start, the current position or, for any other whence, the file's
    // end: in a 100-byte file at position 40, -10 from the current position gives 30 and -22 from
    // the end gives 78. A result below zero is refused and leaves the position unchanged.
    zip_int64_t base = args->whence == SEEK_SET   ? 0
                       : args->whence == SEEK_CUR ? static_cast<zip_int64_t>(out.offset)
                                                  : static_cast<zip_int64_t>(info.st_size);
    if (base + args->offset < 0) {
        zip_error_set(&out.error, ZIP_ER_INVAL, 0);
        return -1;
    }
    out.offset = static_cast<zip_uint64_t>(base + args->offset);
    return 0;
}

zip_int64_t commit_write(ZipWriter::Output& out) {
    // The data must reach the disk before the rename, or a crash could leave the destination's
    // name on an incomplete file.
    if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        out.fd = -1;
        return system_failure(out, ZIP_ER_WRITE);
    }
    out.fd = -1;
    if (detail::file_system_calls().rename(out.temp.c_str(), out.destination.c_str()) != 0)
        return system_failure(out, ZIP_ER_RENAME);
    sync_folder(out.destination.has_parent_path() ? out.destination.parent_path() : fs::path("."));
    // Cleared only after the rename, so that a commit that fails earlier still leaves
    // rollback_write a name to unlink.
    out.temp.clear();
    return 0;
}

// Can be called repeatedly, by libzip and again by the destructor; after a commit or an earlier
// rollback it finds nothing to do.
void rollback_write(ZipWriter::Output& out) {
    if (out.fd >= 0)
        ::close(out.fd);
    out.fd = -1;
    if (!out.temp.empty())
        ::unlink(out.temp.c_str());
    out.temp.clear();
}

// The archive's own file for libzip: an empty archive to start from, written through
// one temporary file that this writer names and moves into place itself.
zip_int64_t archive_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& out = *static_cast<ZipWriter::Output*>(state);
    switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE,
                ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &out.error);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = 0;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&out.error, data, length);
        case ZIP_SOURCE_BEGIN_WRITE:
            return begin_write(out);
        case ZIP_SOURCE_WRITE:
            return write_at(out, data, length);
        case ZIP_SOURCE_SEEK_WRITE:
            return seek_write(out, data, length);
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(out.offset);
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit_write(out);
        case ZIP_SOURCE_ROLLBACK_WRITE:
            rollback_write(out);
            return 0;
        // ZIP_SOURCE_FREE ends here as well: the state belongs to the ZipWriter, so libzip must
        // not delete it.
        default:
            // Reading the empty archive it starts from gives nothing; nothing is to remove.
            return 0;
    }
}

}  // namespace

ZipWriter::ZipWriter(const fs::path& destination, std::function<void(const fs::path& temp)> announce)
    : output_(std::make_unique<Output>()) {
    output_->destination = destination;
    output_->announce = std::move(announce);
    std::error_code ignored;
    if (fs::is_directory(destination, ignored))
        throw IoError("Could not save " + destination.string() + ": it is a folder, not a file");
    zip_error_init(&output_->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(archive_source, output_.get(), &error);
    if (source)
        archive_ = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // Covers a source that was not created and an archive that did not open. An opened archive
    // owns its source; otherwise it is freed here. The stored error is also released here, since a
    // throwing constructor never reaches the destructor.
    if (!archive_) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        zip_error_fini(&output_->error);
        fail(text);
    }
    zip_error_fini(&error);
}

// The archive goes first because discarding it may still call archive_source, which needs output_.
ZipWriter::~ZipWriter() {
    if (archive_)
        zip_discard(archive_);
    rollback_write(*output_);
    zip_error_fini(&output_->error);
}

void ZipWriter::added(long long index, std::optional<std::time_t> mtime) {
    auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, entry, ZIP_CM_DEFLATE, 0) != 0)
        fail(zip_strerror(archive_));
    if (mtime && zip_file_set_mtime(archive_, entry, *mtime, 0) != 0)
        fail(zip_strerror(archive_));
}

void ZipWriter::add_file(const std::string& name, const fs::path& file, std::optional<std::time_t> mtime) {
    zip_source_t* source = zip_source_file(archive_, file.c_str(), 0, -1);
    if (!source)
        fail(file.string() + ": " + zip_strerror(archive_));
    // From here a successful add owns the source, so it is freed only on failure. A name added
    // twice replaces the earlier entry. The file itself must stay readable until finish().
    zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail(zip_strerror(archive_));
    }
    added(index, mtime);
}

void ZipWriter::add_bytes(const std::string& name, std::string bytes) {
    // libzip reads the buffers only when the archive is closed.
    const std::string& held = contents_.emplace_back(std::move(bytes));
    // The 0 leaves the buffer's ownership with contents_, whose strings must neither move nor
    // change until the archive is closed or discarded.
    zip_source_t* source = zip_source_buffer(archive_, held.data(), held.size(), 0);
    if (!source)
        fail(zip_strerror(archive_));
    zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail(zip_strerror(archive_));
    }
    added(index, std::nullopt);
}

void ZipWriter::finish() {
    if (zip_close(archive_) != 0)
        fail(zip_strerror(archive_));
    // A successful zip_close has freed the archive, so the destructor must not discard it again;
    // after a failed one the pointer stays and the destructor does.
    archive_ = nullptr;
}

}  // namespace bv
