// One zip layer serves workbooks (read into memory, rewritten) and backups (inflated onto
// the disk): both ways of reading hold an entry to the same limits.
#include "common/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/zip_writer.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::TempDir;

fs::path write_archive(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path path = dir / "archive.zip";
    ZipWriter writer(path, nullptr);
    for (const auto& [name, content] : entries)
        writer.add_bytes(name, content);
    writer.finish();
    return path;
}

constexpr ZipLimits SMALL = {3, 100, 150, "member"};

TEST(ZipArchive, GivesWhatTheWriterWroteInMemoryAndOnTheDisk) {
    TempDir dir;
    const std::string big(70000, 'x');
    const fs::path path = write_archive(dir, {{"a.json", "{}"}, {"data/b.xlsx", big}});

    ZipArchive on_disk = ZipArchive::open_file(path, BACKUP_ZIP_LIMITS);
    EXPECT_EQ(on_disk.entry_names(), (std::vector<std::string>{"a.json", "data/b.xlsx"}));
    EXPECT_EQ(on_disk.read("a.json"), "{}");
    EXPECT_EQ(on_disk.extract("data/b.xlsx", dir / "out" / "b.xlsx"), big.size());
    EXPECT_EQ(read_text_file(dir / "out" / "b.xlsx"), big);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out" / "b.xlsx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ZipArchive in_memory(read_text_file(path), WORKBOOK_ZIP_LIMITS);
    EXPECT_EQ(in_memory.find_entry("DATA/B.XLSX"), "data/b.xlsx");
    EXPECT_EQ(in_memory.read("data/b.xlsx"), big);
    ZipArchive rewritten(in_memory.rewritten({{"a.json", "[1]"}}), WORKBOOK_ZIP_LIMITS);
    EXPECT_EQ(rewritten.read("a.json"), "[1]");
    EXPECT_EQ(rewritten.read("data/b.xlsx"), big);
}

struct LimitCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> entries;
    // The entries read in turn; the last one is refused with the message.
    std::vector<std::string> reads;
    std::string refusal;
};

class ZipLimitsHold : public ::testing::TestWithParam<LimitCase> {};

// Read into memory or onto the disk, from bytes or from a file, an entry meets one refusal.
TEST_P(ZipLimitsHold, WhicheverWayTheEntryIsRead) {
    const auto& row = GetParam();
    TempDir dir;
    const fs::path path = write_archive(dir, row.entries);
    using Read = std::function<void(ZipArchive&, const std::string&)>;
    const std::vector<Read> ways = {
        [](ZipArchive& archive, const std::string& name) { archive.read(name); },
        [&](ZipArchive& archive, const std::string& name) { archive.extract(name, dir / "out" / name); }};
    for (std::size_t way = 0; way < ways.size(); ++way) {
        for (bool from_file : {false, true}) {
            try {
                ZipArchive archive =
                    from_file ? ZipArchive::open_file(path, SMALL) : ZipArchive(read_text_file(path), SMALL);
                for (const auto& name : row.reads)
                    ways[way](archive, name);
                ADD_FAILURE() << "nothing refused, way " << way << (from_file ? " from the file" : "");
            } catch (const ZipError& error) {
                EXPECT_EQ(std::string(error.what()).substr(0, row.refusal.size()), row.refusal)
                    << "way " << way << (from_file ? " from the file" : "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZipLimitsHold,
    ::testing::Values(LimitCase{"TooManyEntries",
                                {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}},
                                {},
                                "the archive holds more than 3 entries"},
                      LimitCase{"AnEntryPastItsCap",
                                {{"big", std::string(101, 'x')}},
                                {"big"},
                                "member big is larger than the limit: its header states 101 bytes"},
                      LimitCase{"EntriesTogetherPastTheTotal",
                                {{"a", std::string(100, 'a')}, {"b", std::string(60, 'b')}},
                                {"a", "b"},
                                "member b is larger than the limit: its header states 60 bytes"},
                      LimitCase{"AMissingEntry", {{"a", "1"}}, {"b"}, "Missing member b"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ZipArchive, AnEmptyFileOrTextIsNoArchive) {
    TempDir dir;
    test::write_text_file(dir / "empty.zip", "");
    test::write_text_file(dir / "text.zip", "Draw#,Date\n");
    EXPECT_THROW(ZipArchive::open_file(dir / "empty.zip", BACKUP_ZIP_LIMITS), ZipError);
    try {
        ZipArchive archive(read_text_file(dir / "text.zip"), WORKBOOK_ZIP_LIMITS);
        ADD_FAILURE() << "text opened as an archive";
    } catch (const ZipError& error) {
        EXPECT_STREQ(error.what(), "Not a zip archive");
    }
}

}  // namespace
}  // namespace bv
