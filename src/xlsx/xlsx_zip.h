#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/errors.h"

namespace bv::xlsx {

// Caps that keep a hostile archive (many entries, a part that inflates without end)
// from exhausting memory.
struct ZipLimits {
    std::size_t max_entries = 4096;
    std::size_t max_entry_bytes = std::size_t{64} << 20;
    std::size_t max_total_bytes = std::size_t{256} << 20;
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

    const std::vector<std::string>& entry_names() const { return names_; }
    // The stored name of an entry, matched exactly first and then ignoring ASCII case
    // (part names are case-insensitive); empty when there is none.
    std::string find_entry(std::string_view name) const;
    // The inflated bytes of an entry; WorkbookError when it is missing, larger than the
    // caps allow, or damaged.
    std::string read(std::string_view name);
    // read() in two halves: the archive's half is done here (finding the entry, the caps,
    // taking its stored bytes), the other half, inflating and checking them, by the function
    // returned, which owns what it needs and may be called on any thread. An entry that is
    // not plainly deflated is read whole here, and the function hands over a copy.
    std::function<std::string()> reader(std::string_view name);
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
