#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/errors.h"

namespace bv::xlsx {

// A worksheet of the format's last row, 1,048,576, written as spreadsheet programs write
// one with a few more columns than the draws' four, inflates to some 300 MiB: every such
// sheet is read, and a part beyond it is taken for a hostile one.
inline constexpr std::size_t MAX_WORKBOOK_PART_BYTES = std::size_t{384} << 20;
// The sheet with its shared strings and the rest of its parts.
inline constexpr std::size_t MAX_WORKBOOK_INFLATED_BYTES = std::size_t{640} << 20;
inline constexpr std::size_t MAX_WORKBOOK_ENTRIES = 4096;

// Caps that keep a hostile archive (many entries, a part that inflates without end)
// from exhausting memory.
struct ZipLimits {
    std::size_t max_entries = MAX_WORKBOOK_ENTRIES;
    std::size_t max_entry_bytes = MAX_WORKBOOK_PART_BYTES;
    std::size_t max_total_bytes = MAX_WORKBOOK_INFLATED_BYTES;
};

// A zip archive held in memory. Entries are read with the caps above and their CRC
// checked; the archive can be rewritten with some entries replaced while every other
// entry's compressed data is copied unchanged.
class ZipArchive {
public:
    explicit ZipArchive(std::string bytes, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The stored name of an entry, matched exactly first and then ignoring ASCII case
    // (part names are case-insensitive); empty when there is none.
    std::string find_entry(std::string_view name) const;
    // The inflated bytes of an entry; WorkbookError when it is missing, larger than the
    // caps allow, or damaged.
    std::string read(std::string_view name);
    // The archive's bytes with the named entries' contents replaced (deflated anew).
    std::string rewritten(const std::map<std::string, std::string>& replacements) const;

private:
    struct Handle;
    std::string bytes_;
    ZipLimits limits_;
    std::unique_ptr<Handle> handle_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t total_read_ = 0;
};

}  // namespace bv::xlsx
