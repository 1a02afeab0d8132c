#include "common/zip_archive.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

#include "common/path_text.h"
#include "common/text.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::string zip_error_text(zip_error_t* error) {
    return zip_error_strerror(error);
}

std::string archive_error_text(zip_t* archive) {
    return zip_error_text(zip_get_error(archive));
}

// A limit as the messages give it: in MiB, or in bytes where a total is nearly spent.
std::string limit_text(std::uint64_t bytes) {
    return bytes < (std::uint64_t{1} << 20) ? std::to_string(bytes) + "-byte"
                                            : std::to_string(bytes >> 20) + " MiB";
}

struct SourceGuard {
    zip_source_t* source;
    ~SourceGuard() {
        if (source)
            zip_source_free(source);
    }
};

struct ArchiveGuard {
    zip_t* archive;
    ~ArchiveGuard() {
        if (archive)
            zip_discard(archive);
    }
};

struct FileGuard {
    zip_file_t* file;
    ~FileGuard() {
        if (file)
            zip_fclose(file);
    }
};

// An archive as libzip opened it, or why it could not.
struct Opened {
    zip_t* archive = nullptr;
    int code = ZIP_ER_OK;
    std::string text;
};

Opened failed_open(zip_error_t* error) {
    Opened out{nullptr, zip_error_code_zip(error), zip_error_text(error)};
    zip_error_fini(error);
    return out;
}

// Opens an archive over a buffer that the caller keeps alive, or over a file.
Opened open_source(const std::string& bytes, const fs::path& path, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = path.empty() ? zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)
                                        // libzip takes UTF-8 names on every platform.
                                        : zip_source_file_create(path_text(path).c_str(), 0, -1, &error);
    if (!source)
        return failed_open(&error);
    zip_t* archive = zip_open_from_source(source, flags, &error);
    if (!archive) {
        zip_source_free(source);
        return failed_open(&error);
    }
    zip_error_fini(&error);
    return {archive, ZIP_ER_OK, {}};
}

// Two entries of one name leave it open which content is meant; libzip's consistency
// check refuses them without saying which, so the archive is opened again unchecked to
// name it.
[[noreturn]] void refuse_repeated_name(const std::string& bytes, const fs::path& path, const char* word,
                                       const std::string& text) {
    ArchiveGuard archive{open_source(bytes, path, ZIP_RDONLY).archive};
    std::set<std::string> seen;
    const zip_int64_t count = archive.archive ? zip_get_num_entries(archive.archive, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name && !seen.insert(name).second)
            throw ZipError("the archive holds more than one " + std::string(word) + " named " + name);
    }
    throw ZipError("Not a readable zip archive: " + text);
}

// The consistency check refuses an archive whose local headers disagree with its directory.
zip_t* open_checked(const std::string& bytes, const fs::path& path, const char* word) {
    Opened opened = open_source(bytes, path, ZIP_RDONLY | ZIP_CHECKCONS);
    if (opened.archive)
        return opened.archive;
    if (opened.code == ZIP_ER_EXISTS)
        refuse_repeated_name(bytes, path, word, opened.text);
    throw ZipError(opened.text == "Not a zip archive" ? opened.text
                                                      : "Not a readable zip archive: " + opened.text);
}

zip_t* open_owned_copy(const std::string& bytes, zip_source_t** source_out) {
    void* copy = std::malloc(bytes.size());
    if (!copy)
        throw ZipError("Out of memory copying the archive");
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
    if (!source) {
        std::free(copy);
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw ZipError("Could not reopen the archive: " + text);
    }
    zip_t* archive = zip_open_from_source(source, 0, &error);
    if (!archive) {
        zip_source_free(source);
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw ZipError("Could not reopen the archive: " + text);
    }
    zip_error_fini(&error);
    *source_out = source;
    return archive;
}

std::string read_source(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw ZipError("Could not size the rewritten archive: " + zip_error_text(zip_source_error(source)));
    }
    if (zip_source_open(source) != 0) {
        throw ZipError("Could not read the rewritten archive: " + zip_error_text(zip_source_error(source)));
    }
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t got = zip_source_read(source, out.data(), out.size());
    zip_source_close(source);
    if (got < 0 || static_cast<std::size_t>(got) != out.size()) {
        throw ZipError("Could not read the rewritten archive: " + zip_error_text(zip_source_error(source)));
    }
    return out;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

std::uint32_t crc_of(const char* data, std::size_t size) {
    return libdeflate_crc32(0, data, size);
}

// Raw deflate (no zlib header), as zip entries store it. libzip 1.7 compresses replaced
// entries at its highest level whatever level is asked for, which costs several times
// the time of the fast level on a large sheet; so the data is deflated here, whole and at
// the fastest level, and handed to libzip as already compressed.
std::string deflate_raw(const std::string& input) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
    if (!compressor)
        throw ZipError("Could not start compressing an entry");
    // The bound is about the input's size; an uninitialised buffer spares zeroing it all.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), input.size());
    std::unique_ptr<char[]> buffer(new char[bound]);
    std::size_t size =
        libdeflate_deflate_compress(compressor.get(), input.data(), input.size(), buffer.get(), bound);
    if (size == 0)
        throw ZipError("Could not compress an entry");
    return std::string(buffer.get(), size);
}

// A libzip source that serves deflated bytes together with the sizes and CRC of the
// original, so that libzip stores them without compressing again.
struct PrecompressedSource {
    std::string compressed;
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    std::size_t offset = 0;
    zip_error_t error{};

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<PrecompressedSource*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                self->offset = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                std::size_t count = std::min<std::size_t>(length, self->compressed.size() - self->offset);
                std::memcpy(data, self->compressed.data() + self->offset, count);
                self->offset += count;
                return static_cast<zip_int64_t>(count);
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
                if (!stat)
                    return -1;
                zip_stat_init(stat);
                stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                stat->size = self->size;
                stat->comp_size = self->compressed.size();
                stat->comp_method = ZIP_CM_DEFLATE;
                stat->crc = self->crc;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, length);
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->error);
                delete self;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

zip_source_t* precompressed_source(const std::string& content) {
    auto* state = new PrecompressedSource;
    zip_error_init(&state->error);
    state->compressed = deflate_raw(content);
    state->size = content.size();
    state->crc = crc_of(content.data(), content.size());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&PrecompressedSource::callback, state, &error);
    zip_error_fini(&error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

// An entry's deflated bytes with its declared size and CRC, taken out of the archive so
// that they can be inflated apart from it.
struct Deflated {
    std::string compressed;
    std::size_t size = 0;
    std::uint32_t crc = 0;
};

}  // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    ~Handle() {
        if (archive)
            zip_discard(archive);
    }
};

// One entry as a read finds it: where it is, what its header states and how much it may
// inflate to.
struct ZipArchive::Entry {
    std::string stored;
    zip_uint64_t position = 0;
    zip_stat_t stat{};
    std::uint64_t cap = 0;
    const char* word = "";

    ZipError failure(const std::string& problem) const {
        return ZipError("Could not read " + std::string(word) + " " + stored + ": " + problem);
    }
    ZipError past_header(std::uint64_t size) const {
        return ZipError(std::string(word) + " " + stored + " inflates to " +
                        (size > stat.size
                             ? "more than the " + std::to_string(stat.size) + " bytes"
                             : std::to_string(size) + " bytes, not the " + std::to_string(stat.size)) +
                        " its header states");
    }
    bool declares_size() const { return (stat.valid & ZIP_STAT_SIZE) != 0; }
};

namespace {

Deflated take_deflated(zip_t* archive, const ZipArchive::Entry& entry, std::uint64_t archive_size) {
    if (entry.stat.comp_size > archive_size)
        throw entry.failure("its compressed size exceeds the archive");
    Deflated out;
    out.size = static_cast<std::size_t>(entry.stat.size);
    out.crc = entry.stat.crc;
    out.compressed.resize(static_cast<std::size_t>(entry.stat.comp_size));
    FileGuard file{zip_fopen_index(archive, entry.position, ZIP_FL_COMPRESSED)};
    if (!file.file)
        throw entry.failure(archive_error_text(archive));
    zip_int64_t got = zip_fread(file.file, out.compressed.data(), out.compressed.size());
    if (got < 0 || static_cast<std::size_t>(got) != out.compressed.size())
        throw entry.failure("the compressed data is truncated");
    return out;
}

// Deflated entries held in memory (nearly all of a workbook) are inflated in one call into
// a buffer of their declared size, several times faster than libzip's chunked reading;
// the declared size is then a hard limit, so a hostile entry cannot inflate past it.
std::string inflate(const ZipArchive::Entry& entry, const Deflated& deflated) {
    std::string out(deflated.size, '\0');
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        throw entry.failure("out of memory");
    std::size_t actual = 0;
    libdeflate_result result =
        libdeflate_deflate_decompress(decompressor.get(), deflated.compressed.data(),
                                      deflated.compressed.size(), out.data(), out.size(), &actual);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        throw entry.failure("it inflates past its declared size");
    if (result != LIBDEFLATE_SUCCESS || actual != out.size())
        throw entry.failure("Compression error");
    if (crc_of(out.data(), out.size()) != deflated.crc)
        throw entry.failure("CRC error");
    return out;
}

// Reads an entry through libzip, which checks the CRC at its end, chunk by chunk. Neither
// the header nor the stream is trusted: the size stays under the cap and must match the
// header exactly.
std::uint64_t stream(zip_t* archive, const ZipArchive::Entry& entry,
                     const std::function<void(const char*, std::size_t)>& take) {
    FileGuard file{zip_fopen_index(archive, entry.position, 0)};
    if (!file.file)
        throw entry.failure(archive_error_text(archive));
    std::uint64_t total = 0;
    char chunk[1 << 16];
    for (;;) {
        zip_int64_t got = zip_fread(file.file, chunk, sizeof chunk);
        if (got < 0)
            throw entry.failure(zip_error_text(zip_file_get_error(file.file)));
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        if (entry.declares_size() && total > entry.stat.size)
            throw entry.past_header(total);
        if (total > entry.cap)
            throw ZipError(std::string(entry.word) + " " + entry.stored + " inflates past the " +
                           limit_text(entry.cap) + " limit");
        take(chunk, static_cast<std::size_t>(got));
    }
    if (entry.declares_size() && total != entry.stat.size)
        throw entry.past_header(total);
    return total;
}

// A new file of the user's alone: an extracted entry may replace one that holds password
// hashes.
class ExtractedFile {
public:
    explicit ExtractedFile(const fs::path& path) : path_(path) {
        fs::create_directories(path.parent_path());
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0)
            fail();
    }
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;
    ~ExtractedFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    void write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                fail();
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void finish() {
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!synced || !closed)
            fail();
    }

private:
    [[noreturn]] void fail() const {
        throw ZipError("could not write " + path_.string() + ": " + std::strerror(errno));
    }

    fs::path path_;
    int fd_ = -1;
};

}  // namespace

ZipArchive::ZipArchive(std::string bytes, const ZipLimits& limits)
    : ZipArchive(std::move(bytes), {}, limits) {}

ZipArchive ZipArchive::open_file(const fs::path& path, const ZipLimits& limits) {
    return ZipArchive({}, path, limits);
}

ZipArchive::ZipArchive(std::string bytes, const fs::path& path, const ZipLimits& limits)
    : bytes_(std::move(bytes)), limits_(limits), handle_(std::make_unique<Handle>()) {
    std::error_code error;
    archive_size_ = path.empty() ? bytes_.size() : fs::file_size(path, error);
    // libzip opens empty bytes as an empty archive; an empty file is no archive.
    if (archive_size_ == 0 && !error)
        throw ZipError("Not a zip archive (the file is empty)");
    handle_->archive = open_checked(bytes_, path, limits_.entry_word);
    zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits_.max_entries)
        throw ZipError("the archive holds more than " + std::to_string(limits_.max_entries) + " entries");
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            throw ZipError("Could not read entry names: " + archive_error_text(handle_->archive));
        names_.emplace_back(name);
        index_.emplace(names_.back(), static_cast<std::size_t>(i));
    }
}

ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

std::string ZipArchive::find_entry(std::string_view name) const {
    if (index_.count(std::string(name)))
        return std::string(name);
    std::string wanted = to_lower_ascii(name);
    for (const auto& stored : names_) {
        if (to_lower_ascii(stored) == wanted)
            return stored;
    }
    return {};
}

ZipArchive::Entry ZipArchive::entry(std::string_view name, std::uint64_t max_bytes) const {
    Entry out;
    out.word = limits_.entry_word;
    out.stored = find_entry(name);
    if (out.stored.empty())
        throw ZipError("Missing " + std::string(out.word) + " " + std::string(name));
    out.position = static_cast<zip_uint64_t>(index_.at(out.stored));
    zip_stat_init(&out.stat);
    if (zip_stat_index(handle_->archive, out.position, 0, &out.stat) != 0)
        throw out.failure(archive_error_text(handle_->archive));
    out.cap = std::min({max_bytes, limits_.max_entry_bytes, limits_.max_total_bytes - total_read_});
    if (out.declares_size() && out.stat.size > out.cap)
        throw ZipError(std::string(out.word) + " " + out.stored +
                       " is larger than the limit: its header states " + std::to_string(out.stat.size) +
                       " bytes, past the " + limit_text(out.cap) + " limit");
    return out;
}

std::string ZipArchive::read(std::string_view name, std::uint64_t max_bytes) {
    const Entry found = entry(name, max_bytes);
    const zip_uint64_t needed =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((found.stat.valid & needed) == needed && found.stat.comp_method == ZIP_CM_DEFLATE &&
        found.stat.encryption_method == ZIP_EM_NONE) {
        const Deflated deflated = take_deflated(handle_->archive, found, archive_size_);
        total_read_ += deflated.size;
        return inflate(found, deflated);
    }
    std::string whole;
    if (found.declares_size())
        whole.reserve(static_cast<std::size_t>(found.stat.size));
    total_read_ += stream(handle_->archive, found,
                          [&](const char* data, std::size_t size) { whole.append(data, size); });
    return whole;
}

std::uint64_t ZipArchive::extract(std::string_view name, const fs::path& destination) {
    const Entry found = entry(name, std::numeric_limits<std::uint64_t>::max());
    ExtractedFile file(destination);
    const std::uint64_t size = stream(handle_->archive, found,
                                      [&](const char* data, std::size_t count) { file.write(data, count); });
    file.finish();
    total_read_ += size;
    return size;
}

std::string ZipArchive::rewritten(const std::map<std::string, std::string>& replacements) const {
    if (archive_size_ != bytes_.size())
        throw std::logic_error("only an archive held in memory is rewritten");
    // A second, writable copy of the bytes that libzip owns: libzip writes the new archive
    // into the buffer source, copying the unchanged entries' compressed data as they are.
    // When it clones the unchanged head of the buffer it frees that memory itself, so the
    // buffer must be one it may free.
    zip_source_t* raw_source = nullptr;
    ArchiveGuard archive{open_owned_copy(bytes_, &raw_source)};
    zip_source_keep(raw_source);
    SourceGuard source{raw_source};
    for (const auto& [name, content] : replacements) {
        auto found = index_.find(name);
        if (found == index_.end())
            throw ZipError("Missing " + std::string(limits_.entry_word) + " " + name);
        zip_source_t* data = precompressed_source(content);
        if (!data)
            throw ZipError("Could not prepare " + std::string(limits_.entry_word) + " " + name);
        auto index = static_cast<zip_uint64_t>(found->second);
        if (zip_file_replace(archive.archive, index, data, 0) != 0) {
            zip_source_free(data);
            throw ZipError("Could not replace " + std::string(limits_.entry_word) + " " + name + ": " +
                           archive_error_text(archive.archive));
        }
    }
    if (zip_close(archive.archive) != 0)
        throw ZipError("Could not write the archive: " + archive_error_text(archive.archive));
    archive.archive = nullptr;
    return read_source(source.source);
}

}  // namespace bv
