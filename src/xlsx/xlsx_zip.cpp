/*
 * Reads zip archives held in memory through libzip and writes changed copies of them, turning
 * failures into WorkbookError. The constructor opens the archive over the object's own bytes and
 * records each entry's name and position, which later lookups rely on. A read resolves the name,
 * holds the size against what is left of the caps, then either takes the deflated bytes out and
 * inflates them with libdeflate or lets libzip stream the entry. A rewrite works on a separate
 * copy of the bytes, so the archive open for reading stays as it was. Small guard structs release
 * libzip handles when a step throws.
 */
#include "xlsx/xlsx_zip.h"

#include <libdeflate.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/text.h"

namespace bv::xlsx {

namespace {

// The text belongs to the error object, so it is copied into a string here. Callers must take it
// before zip_error_fini, which may free it.
std::string zip_error_text(zip_error_t* error) {
    return zip_error_strerror(error);
}

std::string archive_error_text(zip_t* archive) {
    return zip_error_text(zip_get_error(archive));
}

// The shift drops any fraction: 402,653,184 bytes give "384 MiB", and anything under 1,048,576
// gives "0 MiB".
std::string mib(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// Drops one reference to a source when the scope ends; null is allowed and does nothing.
struct SourceGuard {
    zip_source_t* source;
    ~SourceGuard() {
        if (source)
            zip_source_free(source);
    }
};

// Discards the archive without writing it. After a successful zip_close the pointer must be set to
// null, as zip_close has freed the archive by then.
struct ArchiveGuard {
    zip_t* archive;
    ~ArchiveGuard() {
        if (archive)
            zip_discard(archive);
    }
};

// Closes an entry's read handle on each way out, including the throws in the middle of reading.
struct FileGuard {
    zip_file_t* file;
    ~FileGuard() {
        if (file)
            zip_fclose(file);
    }
};

// Opens an archive over a buffer that the caller keeps alive.
zip_t* open_buffer(const std::string& bytes, zip_source_t** source_out) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to the string passed in.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw WorkbookError("Not a readable zip archive: " + text);
    }
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers and refuse
    // an archive where they disagree.
    zip_t* archive = zip_open_from_source(source, ZIP_CHECKCONS, &error);
    if (!archive) {
        // A failed open leaves the source with the caller, while a successful one hands it to the
        // archive; so it is freed on this path only.
        zip_source_free(source);
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        // libzip's own "Not a zip archive" stands alone, as a prefix would say the same thing
        // twice.
        throw WorkbookError(text == "Not a zip archive" ? text : "Not a readable zip archive: " + text);
    }
    zip_error_fini(&error);
    *source_out = source;
    return archive;
}

// Opens a writable archive over a malloc'ed copy that libzip frees itself. The memory must come
// from malloc, since libzip releases it with free.
zip_t* open_owned_copy(const std::string& bytes, zip_source_t** source_out) {
    void* copy = std::malloc(bytes.size());
    if (!copy)
        throw WorkbookError("Out of memory copying the workbook archive");
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_error_t error;
    zip_error_init(&error);
    // The 1 passes ownership of the copy to the source. Until this succeeds the copy has to be
    // freed by hand; afterwards freeing the source frees it too.
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
    if (!source) {
        std::free(copy);
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw WorkbookError("Could not reopen the workbook archive: " + text);
    }
    // No consistency check is asked for here, as the constructor already opened the same bytes
    // with one.
    zip_t* archive = zip_open_from_source(source, 0, &error);
    if (!archive) {
        zip_source_free(source);
        std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw WorkbookError("Could not reopen the workbook archive: " + text);
    }
    zip_error_fini(&error);
    *source_out = source;
    return archive;
}

// Reads back what zip_close wrote into the buffer source. The size comes from the source's own
// stat, so the string is allocated once and filled by a single read; a short read counts as a
// failure.
std::string read_source(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw WorkbookError("Could not size the rewritten archive: " +
                            zip_error_text(zip_source_error(source)));
    }
    if (zip_source_open(source) != 0) {
        throw WorkbookError("Could not read the rewritten archive: " +
                            zip_error_text(zip_source_error(source)));
    }
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t got = zip_source_read(source, out.data(), out.size());
    // Closed before the result is checked, so that the failing path leaves the source closed as
    // well.
    zip_source_close(source);
    if (got < 0 || static_cast<std::size_t>(got) != out.size()) {
        throw WorkbookError("Could not read the rewritten archive: " +
                            zip_error_text(zip_source_error(source)));
    }
    return out;
}

// Lets unique_ptr release the libdeflate object with the library's own function rather than
// delete.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

// The 0 is the starting value of a new checksum. The result is the CRC-32 that zip entries carry,
// so it serves both for writing entries and for checking them.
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
        throw WorkbookError("Could not start compressing a part");
    // The bound is the largest output this compressor can produce for the input's size, so the one
    // call below has room enough; the string is cut to the real size afterwards.
    std::string out(libdeflate_deflate_compress_bound(compressor.get(), input.size()), '\0');
    std::size_t size =
        libdeflate_deflate_compress(compressor.get(), input.data(), input.size(), out.data(), out.size());
    // Even an empty input deflates to a few bytes, so 0 can only mean failure.
    if (size == 0)
        throw WorkbookError("Could not compress a part");
    out.resize(size);
    return out;
}

// A libzip source that serves deflated bytes together with the sizes and CRC of the
// original, so that libzip stores them without compressing again.
struct PrecompressedSource {
    std::string compressed;
    // Length and CRC of the content before compression; the compressed length is taken from the
    // string itself.
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    std::size_t offset = 0;
    zip_error_t error{};

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<PrecompressedSource*>(state);
        switch (command) {
            // Opening rewinds, so libzip can read the source from the start more than once.
            case ZIP_SOURCE_OPEN:
                self->offset = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                // Serves at most what is left. With 10,000 compressed bytes and requests of 8,192,
                // the calls return 8,192, then 1,808, then 0, which libzip takes as the end of the
                // data.
                std::size_t count = std::min<std::size_t>(length, self->compressed.size() - self->offset);
                std::memcpy(data, self->compressed.data() + self->offset, count);
                self->offset += count;
                return static_cast<zip_int64_t>(count);
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                // The macro checks that libzip's buffer can hold a zip_stat_t; if not, it records
                // the error and gives null.
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
                if (!stat)
                    return -1;
                zip_stat_init(stat);
                // Only fields flagged here are looked at by libzip. The compression method has to
                // be among them, or the bytes would pass for plain content and be deflated a
                // second time.
                stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                stat->size = self->size;
                stat->comp_size = self->compressed.size();
                stat->comp_method = ZIP_CM_DEFLATE;
                stat->crc = self->crc;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, length);
            // libzip sends this when the last reference to the source goes, so the state lives
            // exactly as long as the source and must not be touched after it.
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->error);
                delete self;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // Lists the commands handled above, with -1 ending the argument list. Seeking and
                // writing are not offered, so a new command needs both a case and an entry here.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

// Wraps content as a ready-deflated source. On success the source owns the state and frees it
// through ZIP_SOURCE_FREE; on failure the state is deleted here and null is returned for the
// caller to report.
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
    std::string stored;
    std::string compressed;
    std::size_t size = 0;
    std::uint32_t crc = 0;
};

// Copies an entry's bytes as they are stored, without inflating them. The caller must already have
// held stat.size against its cap, as inflate later allocates that much.
Deflated take_deflated(zip_t* archive, zip_uint64_t position, const zip_stat_t& stat,
                       const std::string& stored, std::size_t archive_size) {
    // An entry's data lies inside the archive, so it cannot be longer than the archive. Checking
    // before the resize keeps a 1,000-byte file that declares 2 GiB of compressed data from
    // causing that allocation.
    if (stat.comp_size > archive_size)
        throw WorkbookError("Could not read part " + stored + ": its compressed size exceeds the archive");
    Deflated out;
    out.stored = stored;
    out.size = static_cast<std::size_t>(stat.size);
    out.crc = stat.crc;
    out.compressed.resize(static_cast<std::size_t>(stat.comp_size));
    // ZIP_FL_COMPRESSED returns the raw deflate stream. libzip does not check the CRC of such a
    // read, which is why inflate does.
    FileGuard file{zip_fopen_index(archive, position, ZIP_FL_COMPRESSED)};
    if (!file.file)
        throw WorkbookError("Could not read part " + stored + ": " + archive_error_text(archive));
    zip_int64_t got = zip_fread(file.file, out.compressed.data(), out.compressed.size());
    if (got < 0 || static_cast<std::size_t>(got) != out.compressed.size())
        throw WorkbookError("Could not read part " + stored + ": the compressed data is truncated");
    return out;
}

// Deflated entries (nearly all of a workbook) are inflated in one call into a buffer of
// their declared size, several times faster than libzip's chunked reading; the declared
// size is then a hard limit, so a hostile entry cannot inflate past it.
std::string inflate(const Deflated& entry) {
    // Only builds the exception; the throw stays at each place of use.
    auto damaged = [&](const char* problem) {
        return WorkbookError("Could not read part " + entry.stored + ": " + problem);
    };
    std::string out(entry.size, '\0');
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        throw damaged("out of memory");
    std::size_t actual = 0;
    libdeflate_result result =
        libdeflate_deflate_decompress(decompressor.get(), entry.compressed.data(), entry.compressed.size(),
                                      out.data(), out.size(), &actual);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        throw damaged("it inflates past its declared size");
    // Because `actual` is passed, libdeflate reports success even when the output is shorter than
    // the buffer. For a declared size of 100, an entry that inflates to 120 bytes fails the check
    // above, and one that gives 80 is caught by comparing the sizes.
    if (result != LIBDEFLATE_SUCCESS || actual != out.size())
        throw damaged("Compression error");
    if (crc_of(out.data(), out.size()) != entry.crc)
        throw damaged("CRC error");
    return out;
}

// The path for entries that inflate cannot take: stored ones, other compression methods, or those
// lacking a needed field. libzip decodes them chunk by chunk, and the cap is applied to what
// really arrives.
std::string read_streamed(zip_t* archive, zip_uint64_t position, const zip_stat_t& stat,
                          const std::string& stored, std::size_t cap) {
    FileGuard file{zip_fopen_index(archive, position, 0)};
    if (!file.file) {
        throw WorkbookError("Could not read part " + stored + ": " + archive_error_text(archive));
    }
    std::string out;
    // Only saves reallocations. The caller has already refused a declared size above the cap, so
    // the reservation stays within it.
    if (stat.valid & ZIP_STAT_SIZE)
        out.reserve(static_cast<std::size_t>(stat.size));
    char chunk[1 << 16];
    for (;;) {
        zip_int64_t got = zip_fread(file.file, chunk, sizeof chunk);
        if (got < 0) {
            throw WorkbookError("Could not read part " + stored + ": " +
                                zip_error_text(zip_file_get_error(file.file)));
        }
        if (got == 0)
            break;
        // The declared size is not trusted: a damaged or hostile entry may inflate further.
        if (out.size() + static_cast<std::size_t>(got) > cap)
            throw WorkbookError("Part " + stored + " inflates past the " + mib(cap) + " limit");
        // Appended only after the check, so the string never grows past the cap. With a cap of
        // 100,000, a first chunk of 65,536 is kept, and a second full one would make 131,072 and
        // throws instead.
        out.append(chunk, static_cast<std::size_t>(got));
    }
    return out;
}

}  // namespace

// Keeps libzip's types out of the header. It discards rather than closes, as the archive opened
// for reading is never written back.
struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    ~Handle() {
        if (archive)
            zip_discard(archive);
    }
};

ZipArchive::ZipArchive(std::string bytes, ZipLimits limits)
    : bytes_(std::move(bytes)), limits_(limits), handle_(std::make_unique<Handle>()) {
    // libzip opens an empty buffer as an empty archive; an empty file is no workbook.
    if (bytes_.empty())
        throw WorkbookError("Not a zip archive (the file is empty)");
    zip_source_t* source = nullptr;
    // The archive reads from bytes_ for as long as it is open, so bytes_ must not be changed after
    // this.
    handle_->archive = open_buffer(bytes_, &source);
    zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    // Checked before any name is copied, so that the entry count is bounded first.
    if (count < 0 || static_cast<std::size_t>(count) > limits_.max_entries) {
        throw WorkbookError("The archive holds more than " + std::to_string(limits_.max_entries) +
                            " entries");
    }
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            throw WorkbookError("Could not read entry names: " + archive_error_text(handle_->archive));
        names_.emplace_back(name);
        // Names and positions share the archive's order. emplace keeps an existing key, so a name
        // that occurs twice stays mapped to its first entry.
        index_.emplace(names_.back(), static_cast<std::size_t>(i));
    }
}

// Defaulted here and not in the header, because deleting through unique_ptr<Handle> needs the
// complete type.
ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

std::string ZipArchive::find_entry(std::string_view name) const {
    // An exact name costs one hash lookup; only a miss pays for the scan, which lowers each name
    // in turn and returns the first match in archive order.
    if (index_.count(std::string(name)))
        return std::string(name);
    std::string wanted = to_lower_ascii(name);
    for (const auto& stored : names_) {
        if (to_lower_ascii(stored) == wanted)
            return stored;
    }
    return {};
}

// Each call inflates the entry again and counts it again towards the total, so callers should keep
// the result rather than read a part twice.
std::string ZipArchive::read(std::string_view name) {
    std::string stored = find_entry(name);
    if (stored.empty())
        throw WorkbookError("Missing part " + std::string(name));
    auto position = static_cast<zip_uint64_t>(index_.at(stored));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle_->archive, position, 0, &stat) != 0) {
        throw WorkbookError("Could not read part " + stored + ": " + archive_error_text(handle_->archive));
    }
    // Whatever was read before shrinks the cap: with the default limits and 300 MiB already read,
    // it is min(384, 640 - 300) = 340 MiB. No read adds more than its cap, so total_read_ stays
    // within the total and the subtraction cannot wrap.
    std::size_t cap = std::min(limits_.max_entry_bytes, limits_.max_total_bytes - total_read_);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > cap)
        throw WorkbookError("Part " + stored + " inflates past the " + mib(cap) + " limit");

    // The direct path relies on all of these fields, so each must be flagged as valid. Encrypted
    // entries are left to libzip, as their raw bytes are no deflate stream.
    const zip_uint64_t needed =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & needed) == needed && stat.comp_method == ZIP_CM_DEFLATE &&
        stat.encryption_method == ZIP_EM_NONE) {
        const Deflated deflated = take_deflated(handle_->archive, position, stat, stored, bytes_.size());
        // Counted before inflating, so an entry that proves damaged still uses up its declared
        // size.
        total_read_ += deflated.size;
        return inflate(deflated);
    }
    std::string whole = read_streamed(handle_->archive, position, stat, stored, cap);
    total_read_ += whole.size();
    return whole;
}

std::string ZipArchive::rewritten(const std::map<std::string, std::string>& replacements) const {
    // A second, writable copy of the bytes that libzip owns: libzip writes the new archive
    // into the buffer source, copying the unchanged entries' compressed data as they are.
    // When it clones the unchanged head of the buffer it frees that memory itself, so the
    // buffer must be one it may free.
    zip_source_t* raw_source = nullptr;
    ArchiveGuard archive{open_owned_copy(bytes_, &raw_source)};
    // zip_close drops the archive's reference to the source. The extra one taken here keeps the
    // buffer alive so that the result can be read from it.
    zip_source_keep(raw_source);
    SourceGuard source{raw_source};
    for (const auto& [name, content] : replacements) {
        // Matched exactly, without the case-insensitive fallback of find_entry; callers must pass
        // the stored name.
        auto found = index_.find(name);
        if (found == index_.end())
            throw WorkbookError("Missing part " + name);
        zip_source_t* data = precompressed_source(content);
        if (!data)
            throw WorkbookError("Could not prepare part " + name);
        // Positions recorded from the first opening hold here too, as both archives come from the
        // same bytes.
        auto index = static_cast<zip_uint64_t>(found->second);
        if (zip_file_replace(archive.archive, index, data, 0) != 0) {
            // libzip takes over the data source only when the replacement succeeds.
            zip_source_free(data);
            throw WorkbookError("Could not replace part " + name + ": " +
                                archive_error_text(archive.archive));
        }
    }
    // The replacement sources are read and the new archive is written here. On failure the archive
    // remains open, so its error can still be read and the guard discards it.
    if (zip_close(archive.archive) != 0) {
        throw WorkbookError("Could not write the workbook archive: " + archive_error_text(archive.archive));
    }
    archive.archive = nullptr;
    return read_source(source.source);
}

}  // namespace bv::xlsx
