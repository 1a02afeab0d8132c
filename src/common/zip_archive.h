#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/errors.h"

namespace bv {

// What one kind of archive may hold before it is taken for a hostile one (many entries, an
// entry that inflates without end), and what its messages call one entry.
struct ZipLimits {
    std::size_t max_entries;
    std::uint64_t max_entry_bytes;
    std::uint64_t max_total_bytes;
    const char* entry_word;
};

// A workbook is read into memory. A worksheet of the format's last row, 1,048,576, written
// as spreadsheet programs write one with a few more columns than the draws' four, inflates
// to some 300 MiB: every such sheet is read, and a part beyond it is taken for a hostile
// one. The total leaves room for the sheet's shared strings and the rest of its parts.
inline constexpr ZipLimits WORKBOOK_ZIP_LIMITS = {4096, std::uint64_t{384} << 20, std::uint64_t{640} << 20,
                                                  "part"};

// A backup is inflated onto the disk, never into memory. One member admits the vault's
// document of about 2.5 million checks (some 1.1 KiB each in the stored layout), decades
// of the heaviest use.
inline constexpr ZipLimits BACKUP_ZIP_LIMITS = {10000, std::uint64_t{3} << 30, std::uint64_t{4} << 30,
                                                "member"};

// An archive that cannot be opened, or an entry that cannot be read within the limits;
// the message names the entry. Each user puts its own failure around it.
class ZipError : public Error {
public:
    using Error::Error;
};

// A zip archive read entry by entry. Every entry is inflated under the limits, its size
// held to what its header states and its CRC checked, whether it is read into memory or
// onto the disk. An archive over bytes in memory can also be rewritten with some entries
// replaced while every other entry's compressed data is copied unchanged.
class ZipArchive {
public:
    // Keeps the bytes; an archive to read whole and perhaps rewrite (a workbook).
    ZipArchive(std::string bytes, const ZipLimits& limits);
    // Reads the file only as entries are read (a backup, too large to hold).
    static ZipArchive open_file(const std::filesystem::path& path, const ZipLimits& limits);
    ~ZipArchive();
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Every stored name in archive order, repeated names included.
    const std::vector<std::string>& entry_names() const { return names_; }
    // The stored name of an entry, matched exactly first and then ignoring ASCII case
    // (part names are case-insensitive); empty when there is none.
    std::string find_entry(std::string_view name) const;
    // The inflated bytes of an entry, at most `max_bytes` besides the limits.
    std::string read(std::string_view name,
                     std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());
    // Inflates an entry straight into a new file of the user's alone, flushed to the disk,
    // so that no entry is ever held in memory; gives its size. The caller removes a file
    // left by a failure.
    std::uint64_t extract(std::string_view name, const std::filesystem::path& destination);
    // The archive's bytes with the named entries' contents replaced (deflated anew); only
    // for an archive over bytes.
    std::string rewritten(const std::map<std::string, std::string>& replacements) const;

    // One entry as a read finds it, for the reading helpers.
    struct Entry;

private:
    struct Handle;
    ZipArchive(std::string bytes, const std::filesystem::path& path, const ZipLimits& limits);
    Entry entry(std::string_view name, std::uint64_t max_bytes) const;

    std::string bytes_;
    std::uint64_t archive_size_ = 0;
    ZipLimits limits_;
    std::unique_ptr<Handle> handle_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::uint64_t total_read_ = 0;
};

}  // namespace bv
