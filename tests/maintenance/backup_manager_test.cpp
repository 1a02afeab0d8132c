#include "maintenance/backup_manager.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/file_lock.h"
#include "common/json_document.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "support/vault_document.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::TempDir;
using test::write_text_file;

struct Member {
    std::string name;
    std::string content;
    int method = 0;
};

std::vector<Member> read_members(const fs::path& archive_path) {
    int code = 0;
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw std::runtime_error("cannot open " + archive_path.string());
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        members.push_back({stat.name, content, stat.comp_method});
    }
    zip_discard(archive);
    return members;
}

std::vector<std::string> member_names(const fs::path& archive_path) {
    std::vector<std::string> names;
    for (const auto& member : read_members(archive_path))
        names.push_back(member.name);
    return names;
}

std::vector<std::string> files_below(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory() && !is_document_lock_name(entry.path().filename().string()))
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A workspace folder inside an outer temporary folder, so a test can see that nothing
// lands beside the workspace.
class BackupTest : public ::testing::Test {
protected:
    fs::path root() const { return outer_.path() / "workspace"; }
    void put(const std::string& relative, const std::string& text) const {
        write_text_file(root() / relative, text);
    }
    std::string get(const std::string& relative) const { return read_text_file(root() / relative); }

    TempDir outer_;
};

TEST_F(BackupTest, ArchivesDocumentsInListOrderThenDataFilesSortedThenTheManifest) {
    put("learning.json", "{}");
    put("line_vault.json", "{\"saved_lines\": []}");
    put("account_access.json", "{\"accounts\": []}");
    put("data/b/z.xlsx", "z");
    put("data/Saturday.xlsx", "sat");
    put("data/A.xlsx", "a");
    put("notes.txt", "not archived");
    put("backups/older.zip", "not archived");
    fs::create_directories(root() / "data" / "empty");

    auto summary = create_workspace_backup(outer_ / "out" / "backup.zip", root(), "1.4.2");

    std::vector<std::string> expected = {"account_access.json", "line_vault.json",    "learning.json",
                                         "data/A.xlsx",         "data/Saturday.xlsx", "data/b/z.xlsx"};
    EXPECT_EQ(summary.archived_paths, expected);
    EXPECT_EQ(summary.file_count, 6);
    EXPECT_EQ(summary.destination, outer_ / "out" / "backup.zip");
    expected.push_back("backup_manifest.json");
    EXPECT_EQ(member_names(summary.destination), expected);
    for (const auto& member : read_members(summary.destination))
        EXPECT_EQ(member.method, ZIP_CM_DEFLATE) << member.name;
    EXPECT_EQ(read_members(summary.destination)[3].content, "a");
}

TEST_F(BackupTest, ManifestRecordsTimeVersionRootAndArchivedPathsInOrder) {
    auto when = std::chrono::system_clock::from_time_t(1714557600);
    test::FakeClock clock(when);
    put("line_vault.json", "{}");
    put("data/Oz.xlsx", "oz");

    auto summary = create_workspace_backup(outer_ / "b.zip", root(), "2.0 beta");

    auto members = read_members(summary.destination);
    ASSERT_EQ(members.back().name, "backup_manifest.json");
    Json manifest = Json::parse(members.back().content);
    Json expected = {{"created_at", local_iso_timestamp(when)},
                     {"version", "2.0 beta"},
                     {"runtime_root", root().string()},
                     {"archived_paths", {"line_vault.json", "data/Oz.xlsx"}}};
    EXPECT_EQ(manifest, expected);
    EXPECT_EQ(members.back().content, dump_json_document(expected));
}

TEST_F(BackupTest, TwoDocumentsWithoutDataFolderGiveThreeMembersAndACountOfTwo) {
    put("account_access.json", "{}");
    put("line_vault.json", "{}");

    auto summary = create_workspace_backup(outer_ / "b.zip", root(), "1.0");

    EXPECT_EQ(summary.file_count, 2);
    EXPECT_EQ(member_names(summary.destination),
              (std::vector<std::string>{"account_access.json", "line_vault.json", "backup_manifest.json"}));
    EXPECT_EQ(backup_created_message(summary),
              "Workspace backup created:\n" + (outer_ / "b.zip").string() + "\n\nArchived files: 2");
}

TEST_F(BackupTest, AnArchiveWrittenIntoTheDataFolderIsNotCollectedIntoItsNextVersion) {
    put("data/Oz.xlsx", "oz");
    create_workspace_backup(root() / "data" / "backup.zip", root(), "1.0");

    auto summary = create_workspace_backup(root() / "data" / "backup.zip", root(), "1.0");

    EXPECT_EQ(summary.archived_paths, std::vector<std::string>{"data/Oz.xlsx"});
}

TEST_F(BackupTest, ABackupDestinationThatCannotBeWrittenIsAnIoError) {
    put("line_vault.json", "{}");
    write_text_file(outer_ / "blocker", "a file where a folder is needed");

    EXPECT_THROW(create_workspace_backup(outer_ / "blocker" / "b.zip", root(), "1.0"), IoError);
}

TEST(DefaultBackupFilename, ReplacesSlashesAndBlanksInTheVersion) {
    EXPECT_EQ(default_backup_filename("1.2 beta/nightly", "20240501-101500"),
              "Ballvane-backup-1.2-beta-nightly-20240501-101500.zip");
}

TEST(DefaultBackupFilename, StampsTheCurrentLocalTime) {
    auto when = std::chrono::system_clock::from_time_t(1714557600);
    test::FakeClock clock(when);
    EXPECT_EQ(default_backup_filename("1.0"), "Ballvane-backup-1.0-" + file_stamp(when) + ".zip");
}

struct NormalizeCase {
    const char* label;
    const char* name;
    const char* expected;
};

class NormalizeArchivePath : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeArchivePath, GivesTheSafeRelativeFormOrNothing) {
    EXPECT_EQ(detail::normalize_archive_path(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NormalizeArchivePath,
    ::testing::Values(NormalizeCase{"plain_document", "line_vault.json", "line_vault.json"},
                      NormalizeCase{"backslashes_become_slashes", "data\\sub\\Oz.xlsx", "data/sub/Oz.xlsx"},
                      NormalizeCase{"surrounding_blanks_trimmed", "  data/Oz.xlsx \t", "data/Oz.xlsx"},
                      NormalizeCase{"repeated_slashes_and_dots_drop", "data//./sub/./Oz.xlsx",
                                    "data/sub/Oz.xlsx"},
                      NormalizeCase{"trailing_slash_drops", "data/sub/", "data/sub"},
                      NormalizeCase{"absolute_path_refused", "/etc/passwd", ""},
                      NormalizeCase{"absolute_backslash_path_refused", "\\data\\Oz.xlsx", ""},
                      NormalizeCase{"parent_part_refused", "data/../learning.json", ""},
                      NormalizeCase{"leading_parent_part_refused", "../line_vault.json", ""},
                      NormalizeCase{"parent_part_written_with_backslash_refused", "data\\..\\..\\x", ""},
                      NormalizeCase{"only_dots_give_nothing", "./.", ""},
                      NormalizeCase{"blank_gives_nothing", "   ", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RestorablePath, AcceptsTheWorkspaceDocumentsAndTheDataFolderOnly) {
    for (const char* name : BACKUP_FILES)
        EXPECT_TRUE(detail::is_restorable_path(name)) << name;
    EXPECT_TRUE(detail::is_restorable_path("data/Saturday.xlsx"));
    EXPECT_TRUE(detail::is_restorable_path("data/a/b/c.xlsx"));
    EXPECT_FALSE(detail::is_restorable_path("data"));
    EXPECT_FALSE(detail::is_restorable_path("backups/old.zip"));
    EXPECT_FALSE(detail::is_restorable_path("notes.txt"));
    EXPECT_FALSE(detail::is_restorable_path("sub/line_vault.json"));
    EXPECT_FALSE(detail::is_restorable_path("backup_manifest.json"));
}

// --- restoring archives from elsewhere --------------------------------------------

struct ArchiveCase {
    const char* label;
    const char* fixture;
    // Empty when the restore must succeed.
    std::string error_prefix;
    std::vector<std::string> restored;
    std::string version;
};

class RestoreArchive : public BackupTest, public ::testing::WithParamInterface<ArchiveCase> {};

const std::string NO_FILES =
    "This backup does not contain any Ballvane workspace files that can be restored.";

TEST_P(RestoreArchive, RestoresOnlySafeListedMembersOrChangesNothing) {
    const auto& row = GetParam();
    put("line_vault.json", "original");
    fs::path archive = test::fixture_path(std::string("maintenance/") + row.fixture);

    if (!row.error_prefix.empty()) {
        try {
            restore_workspace_backup(archive, root(), "1.0");
            FAIL() << "the restore went through";
        } catch (const BackupError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, row.error_prefix.size()), row.error_prefix)
                << error.what();
        }
        EXPECT_EQ(files_below(root()), std::vector<std::string>{"line_vault.json"});
        EXPECT_EQ(get("line_vault.json"), "original");
    } else {
        auto summary = restore_workspace_backup(archive, root(), "1.0");
        EXPECT_EQ(summary.restored_paths, row.restored);
        EXPECT_EQ(summary.file_count, static_cast<int>(row.restored.size()));
        EXPECT_EQ(summary.backup_version, row.version);
        for (const auto& path : row.restored)
            EXPECT_TRUE(fs::is_regular_file(root() / path)) << path;
    }
    // Nothing ever lands beside the workspace.
    EXPECT_EQ(files_below(outer_.path()).size(), files_below(root()).size());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RestoreArchive,
    ::testing::Values(
        ArchiveCase{"absolute_member_names", "absolute_member_name.zip", NO_FILES, {}, ""},
        ArchiveCase{"parent_folder_parts", "parent_folder_member_name.zip", NO_FILES, {}, ""},
        ArchiveCase{"backslash_separators", "backslash_member_name.zip", NO_FILES, {}, ""},
        ArchiveCase{"dot_parts_in_stored_names", "dot_part_member_name.zip", NO_FILES, {}, ""},
        ArchiveCase{
            "members_outside_workspace_files", "members_outside_workspace_files.zip", NO_FILES, {}, ""},
        ArchiveCase{
            "duplicate_member_names",
            "duplicate_member_name.zip",
            "Could not read backup archive: the archive holds more than one member named line_vault.json",
            {},
            ""},
        ArchiveCase{
            "text_file_with_zip_name", "text_file_named_zip.zip", "Could not read backup archive: ", {}, ""},
        ArchiveCase{
            "member_inflating_past_its_header",
            "member_larger_than_header_states.zip",
            "Could not restore backup archive: member line_vault.json inflates to more than the 10 bytes",
            {},
            ""},
        ArchiveCase{"member_header_past_the_cap",
                    "member_header_claims_huge_size.zip",
                    "Could not restore backup archive: member line_vault.json is larger than the limit",
                    {},
                    ""},
        ArchiveCase{"member_with_wrong_checksum",
                    "member_crc_mismatch.zip",
                    "Could not restore backup archive: ",
                    {},
                    ""},
        ArchiveCase{"manifest_names_a_missing_member",
                    "manifest_lists_missing_member.zip",
                    "",
                    {"line_vault.json"},
                    "0.9.1"},
        ArchiveCase{"no_manifest_restores_all_in_sorted_order",
                    "manifest_absent.zip",
                    "",
                    {"account_access.json", "data/sub/deep/Powerball.xlsx", "learning.json"},
                    "Unknown"},
        ArchiveCase{"manifest_that_is_not_an_object_counts_as_absent",
                    "manifest_not_an_object.zip",
                    "",
                    {"line_vault.json"},
                    "Unknown"},
        ArchiveCase{"manifest_nested_past_the_limit_counts_as_absent",
                    "manifest_nested_past_the_limit.zip",
                    "",
                    {"line_vault.json"},
                    "Unknown"},
        ArchiveCase{"manifest_paths_are_made_safe_first",
                    "manifest_lists_unsafe_paths.zip",
                    "",
                    {"data/Oz.xlsx"},
                    "0.9.1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupTest, InspectionReportsManifestVersionTimeAndPaths) {
    auto inspection =
        inspect_workspace_backup(test::fixture_path("maintenance/manifest_lists_missing_member.zip"));
    EXPECT_EQ(inspection.version, "0.9.1");
    EXPECT_EQ(inspection.created_at, "2024-05-01T10:00:00");
    EXPECT_EQ(inspection.archived_paths, std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(restore_question(inspection),
              "Restore backup version 0.9.1 with 1 archived file(s)?\n\n"
              "Ballvane will create a safety backup of the current workspace first.");
}

TEST_F(BackupTest, AMissingBackupFileIsNamedInTheError) {
    fs::path missing = outer_ / "gone.zip";
    try {
        inspect_workspace_backup(missing);
        FAIL();
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()), "Backup file not found: " + missing.string());
    }
}

// --- restoring our own archives ------------------------------------------------------

TEST_F(BackupTest, RestoreBringsBackTheArchivedFilesBehindASafetyBackup) {
    put("line_vault.json", "vault v1");
    put("data/Saturday.xlsx", "sat v1");
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    put("line_vault.json", "vault v2");
    put("data/Saturday.xlsx", "sat v2");
    put("learning.json", "not in the archive");

    auto summary = restore_workspace_backup(backup.destination, root(), "1.1");

    EXPECT_EQ(get("line_vault.json"), "vault v1");
    EXPECT_EQ(get("data/Saturday.xlsx"), "sat v1");
    EXPECT_EQ(get("learning.json"), "not in the archive");
    EXPECT_EQ(summary.destination_root, root());
    EXPECT_EQ(summary.backup_version, "1.0");
    EXPECT_EQ(summary.restored_paths, (std::vector<std::string>{"line_vault.json", "data/Saturday.xlsx"}));
    auto safety = files_below(root() / "backups");
    ASSERT_EQ(safety.size(), 1u);
    EXPECT_NE(safety[0].find("Ballvane-backup-1.1-pre-restore-"), std::string::npos);
    EXPECT_EQ(summary.safety_backup_path, root() / "backups" / safety[0]);
    auto kept = read_members(summary.safety_backup_path);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].content, "vault v2");
    EXPECT_EQ(restore_complete_message(summary),
              "Workspace restore complete.\n\nRestored files: 2\nSafety backup: " +
                  summary.safety_backup_path.string());
}

// The archives and the restored documents hold the account store's hashes.
TEST_F(BackupTest, TheArchivesAndTheRestoredDocumentsAreTheUsersAlone) {
    const mode_t previous = ::umask(022);
    put("account_access.json", "accounts v1");
    fs::permissions(root() / "account_access.json", fs::perms(0600));
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    auto summary = restore_workspace_backup(backup.destination, root(), "1.1");
    ::umask(previous);

    EXPECT_EQ(get("account_access.json"), "accounts v1");
    EXPECT_EQ(fs::status(root() / "account_access.json").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(backup.destination).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(summary.safety_backup_path).permissions(), fs::perms(0600));
}

TEST_F(BackupTest, SafetyBackupsNeverNest) {
    put("line_vault.json", "v1");
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    restore_workspace_backup(backup.destination, root(), "1.0", root() / "backups" / "first.zip");

    auto summary =
        restore_workspace_backup(backup.destination, root(), "1.0", root() / "backups" / "second.zip");

    EXPECT_EQ(member_names(summary.safety_backup_path),
              (std::vector<std::string>{"line_vault.json", "backup_manifest.json"}));
}

TEST_F(BackupTest, RestoreCreatesTheFoldersOfDeepDataMembers) {
    TempDir source;
    write_text_file(source / "data/a/b/Powerball.xlsx", "pb");
    auto backup = create_workspace_backup(outer_ / "b.zip", source.path(), "1.0");

    restore_workspace_backup(backup.destination, root(), "1.0");

    EXPECT_EQ(get("data/a/b/Powerball.xlsx"), "pb");
}

TEST_F(BackupTest, ASafetyBackupThatCannotBeWrittenStopsBeforeAnyFileIsReplaced) {
    put("line_vault.json", "v1");
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    put("line_vault.json", "v2");
    write_text_file(outer_ / "blocker", "a file where a folder is needed");

    EXPECT_THROW(
        restore_workspace_backup(backup.destination, root(), "1.0", outer_ / "blocker" / "safety.zip"),
        IoError);
    EXPECT_EQ(get("line_vault.json"), "v2");
}

TEST_F(BackupTest, AFileWhereTheArchiveHasAFolderStopsTheRestoreBeforeAnythingIsWritten) {
    TempDir source;
    write_text_file(source / "line_vault.json", "restored");
    write_text_file(source / "data/Oz.xlsx", "oz");
    auto backup = create_workspace_backup(outer_ / "b.zip", source.path(), "1.0");
    put("line_vault.json", "current");
    put("data", "a file where the data folder belongs");

    try {
        restore_workspace_backup(backup.destination, root(), "1.0");
        FAIL();
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not restore backup archive: data is a file in the workspace where the archive has a "
                  "folder");
    }
    EXPECT_EQ(get("line_vault.json"), "current");
    EXPECT_EQ(files_below(root()), (std::vector<std::string>{"data", "line_vault.json"}));
}

TEST_F(BackupTest, ADataFolderLinkedOutsideTheWorkspaceIsNeverWrittenThrough) {
    TempDir source;
    write_text_file(source / "data/Oz.xlsx", "oz");
    auto backup = create_workspace_backup(outer_ / "b.zip", source.path(), "1.0");
    TempDir elsewhere;
    fs::create_directories(root());
    fs::create_directory_symlink(elsewhere.path(), root() / "data");

    try {
        restore_workspace_backup(backup.destination, root(), "1.0");
        FAIL();
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not restore backup archive: data/Oz.xlsx would be written outside the workspace");
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_FALSE(fs::exists(root() / "backups"));
}

// --- agreement between backup and restore, and interrupted restores -------------------

void write_archive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : members) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(BackupTest, AnArchiveWithOneNameAsFileAndFolderIsRefusedAtInspection) {
    put("line_vault.json", "original");
    write_archive(outer_ / "crafted.zip",
                  {{"data/a", "file"}, {"data/a/b", "inside"}, {"line_vault.json", "x"}});
    try {
        inspect_workspace_backup(outer_ / "crafted.zip");
        FAIL() << "the archive passed inspection";
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not read backup archive: the archive holds data/a both as a file and as a folder");
    }
    EXPECT_THROW(restore_workspace_backup(outer_ / "crafted.zip", root(), "1.0"), BackupError);
    EXPECT_EQ(files_below(root()), std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(get("line_vault.json"), "original");
}

class WorkspaceDestination : public BackupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkspaceDestination, IsRefusedAndLeftAsItWas) {
    put("account_access.json", "accounts");
    put("data/Saturday.xlsx", "sat");
    fs::path destination = root() / GetParam();
    bool existed = fs::exists(destination);
    try {
        create_workspace_backup(destination, root(), "1.0");
        FAIL() << "a workspace file became the archive";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("is a workspace file"), std::string::npos) << error.what();
    }
    EXPECT_EQ(fs::exists(destination), existed);
    EXPECT_EQ(get("account_access.json"), "accounts");
    EXPECT_EQ(get("data/Saturday.xlsx"), "sat");
}

INSTANTIATE_TEST_SUITE_P(Paths, WorkspaceDestination,
                         ::testing::Values("account_access.json", "data/Saturday.xlsx", "data/new.xlsx",
                                           "line_vault.json"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(BackupTest, LinksTemporariesAndLockFilesAreNeverArchived) {
    TempDir outside;
    write_text_file(outside / "private.txt", "not the workspace's");
    put("data/Saturday.xlsx", "sat");
    put("data/.Saturday.xlsx.tmp-0123456789ab", "half-written");
    put("data/.Saturday.xlsx.lock", "");
    put(".line_vault.json.lock", "");
    put("data/.restore-staging/Saturday.xlsx", "staged");
    put("data/.write-test-1-1-0a0b0c0d", "ok");
    fs::create_symlink(outside / "private.txt", root() / "data" / "linked.xlsx");
    fs::create_symlink(outside / "private.txt", root() / "line_vault.json");
    fs::create_directory_symlink(outside.path(), root() / "data" / "linked-folder");

    auto summary = create_workspace_backup(outer_ / "b.zip", root(), "1.0");

    EXPECT_EQ(summary.archived_paths, std::vector<std::string>{"data/Saturday.xlsx"});
    EXPECT_EQ(member_names(summary.destination),
              (std::vector<std::string>{"data/Saturday.xlsx", "backup_manifest.json"}));
}

TEST_F(BackupTest, AWorkspaceARestoreWouldRefuseIsNotBackedUp) {
    fs::create_directories(root() / "data");
    for (std::size_t i = 0; i < MAX_ARCHIVE_MEMBERS; ++i)
        write_text_file(root() / "data" / ("f" + std::to_string(i) + ".xlsx"), "");
    try {
        create_workspace_backup(outer_ / "b.zip", root(), "1.0");
        FAIL() << "an archive restore refuses was written";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the workspace holds 10000 files; a restore accepts at most 9999");
    }
    EXPECT_FALSE(fs::exists(outer_ / "b.zip"));
}

TEST_F(BackupTest, TheNextStartFinishesARecordedSwapAndDropsAnUnrecordedOne) {
    put("line_vault.json", "old vault");
    put("data/Saturday.xlsx", "old sat");
    // Killed during the swap: the vault is already in place, the workbook still staged.
    put(".restore-staging/data/Saturday.xlsx", "new sat");
    put(".restore-journal.json", R"({"paths": ["line_vault.json", "data/Saturday.xlsx"]})");
    put("line_vault.json", "new vault");
    recover_workspace(root());
    EXPECT_EQ(get("line_vault.json"), "new vault");
    EXPECT_EQ(get("data/Saturday.xlsx"), "new sat");
    EXPECT_FALSE(fs::exists(root() / ".restore-staging"));
    EXPECT_FALSE(fs::exists(root() / ".restore-journal.json"));

    // Killed while staging: nothing live was touched, so the staging is dropped.
    put(".restore-staging/line_vault.json", "half a vault");
    recover_workspace(root());
    EXPECT_EQ(get("line_vault.json"), "new vault");
    EXPECT_FALSE(fs::exists(root() / ".restore-staging"));
}

TEST_F(BackupTest, TwoRestoresInOneSecondKeepBothSafetyBackups) {
    test::FakeClock clock(std::chrono::system_clock::now());
    put("line_vault.json", "v1");
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    put("line_vault.json", "v2");

    auto first = restore_workspace_backup(backup.destination, root(), "1.0");
    auto second = restore_workspace_backup(backup.destination, root(), "1.0");

    EXPECT_NE(first.safety_backup_path, second.safety_backup_path);
    EXPECT_EQ(read_members(first.safety_backup_path).at(0).content, "v2");
    EXPECT_EQ(read_members(second.safety_backup_path).at(0).content, "v1");
}

// --- other tools ---------------------------------------------------------------------

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST_F(BackupTest, OurArchiveTestsCleanWithUnzip) {
    put("account_access.json", "{}");
    put("data/Saturday.xlsx", std::string(20000, 's'));
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");

    auto result = test::run_process("unzip -t " + quoted(backup.destination));

    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("No errors detected"), std::string::npos) << result.out;
    for (const char* name : {"account_access.json", "data/Saturday.xlsx", "backup_manifest.json"})
        EXPECT_NE(result.out.find(std::string("testing: ") + name), std::string::npos) << name;
}

TEST_F(BackupTest, AnArchiveWrittenByTheZipCommandRestores) {
    TempDir source;
    write_text_file(source / "account_access.json", "{\"accounts\": []}");
    write_text_file(source / "data/Saturday.xlsx", "sat");
    fs::path archive = outer_ / "by-zip.zip";
    auto made = test::run_process("cd " + quoted(source.path()) + " && zip -q -r " + quoted(archive) +
                                  " account_access.json data");
    ASSERT_EQ(made.exit_code, 0) << made.err;

    auto summary = restore_workspace_backup(archive, root(), "1.0");

    EXPECT_EQ(summary.restored_paths,
              (std::vector<std::string>{"account_access.json", "data/Saturday.xlsx"}));
    EXPECT_EQ(get("data/Saturday.xlsx"), "sat");
}

TEST_F(BackupTest, AnArchiveWrittenByPythonZipfileRestores) {
    fs::path archive = outer_ / "by-python.zip";
    std::string script =
        "import json, sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as zf:\n"
        "    zf.writestr('line_vault.json', '{\"saved_lines\": []}')\n"
        "    zf.writestr('data/Oz.xlsx', 'oz' * 1000)\n"
        "    zf.writestr('backup_manifest.json', json.dumps({'version': '0.8', 'archived_paths':"
        " ['line_vault.json', 'data/Oz.xlsx']}, indent=2))\n";
    write_text_file(outer_ / "make.py", script);
    auto made =
        test::run_process(std::string(BV_PYTHON3) + " " + quoted(outer_ / "make.py") + " " + quoted(archive));
    ASSERT_EQ(made.exit_code, 0) << made.err;

    auto summary = restore_workspace_backup(archive, root(), "1.0");

    EXPECT_EQ(summary.backup_version, "0.8");
    EXPECT_EQ(summary.restored_paths, (std::vector<std::string>{"line_vault.json", "data/Oz.xlsx"}));
    EXPECT_EQ(get("data/Oz.xlsx").size(), 2000u);
}

// --- locks, journals and bookkeeping --------------------------------------------------

using test::exit_code_in_child;
using test::StoppedHolder;

TEST_F(BackupTest, ARestoreGivesUpOnAStoppedWriterAndChangesNothing) {
    put("line_vault.json", "old vault");
    write_archive(outer_ / "new.zip", {{"line_vault.json", "new vault"}});
    StoppedHolder holder(root() / "line_vault.json");
    test::ScopedEnv bound("BALLVANE_LOCK_WAIT_MS", "1000");
    try {
        restore_workspace_backup(outer_ / "new.zip", root(), "1.0");
        FAIL() << "the restore went on while a writer held the workspace";
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Could not restore backup archive: Gave up after 1 s", 0),
                  0u)
            << error.what();
    }
    EXPECT_EQ(get("line_vault.json"), "old vault");
    EXPECT_FALSE(fs::exists(root() / "backups"));
}

TEST_F(BackupTest, MembersThatDifferOnlyInLetterCaseAreRefusedAtInspection) {
    put("line_vault.json", "original");
    write_archive(outer_ / "crafted.zip",
                  {{"data/Powerball.xlsx", "a"}, {"data/POWERBALL.xlsx", "b"}, {"line_vault.json", "x"}});
    try {
        inspect_workspace_backup(outer_ / "crafted.zip");
        FAIL() << "the archive passed inspection";
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not read backup archive: the archive holds more than one "
                  "member named data/POWERBALL.xlsx when letter case is ignored");
    }
    EXPECT_EQ(files_below(root()), std::vector<std::string>{"line_vault.json"});
}

// Such a workspace would give an archive the restore refuses, so it is not backed up.
TEST_F(BackupTest, FilesDifferingOnlyInLetterCaseAreNotBackedUp) {
    put("data/Powerball.xlsx", "a");
    put("data/POWERBALL.xlsx", "b");
    try {
        create_workspace_backup(outer_ / "b.zip", root(), "1.0");
        FAIL() << "an archive the restore refuses was written";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("differs from another file only in letter case"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(fs::exists(outer_ / "b.zip"));
}

struct JournalCase {
    const char* label;
    const char* paths;
};

class RepeatingJournal : public BackupTest, public ::testing::WithParamInterface<JournalCase> {};

// Such a journal once made every start take one lock twice and hang.
TEST_P(RepeatingJournal, NeitherHangsAStartNorLetsARestoreGuess) {
    put("line_vault.json", "live vault");
    put("data/Saturday.xlsx", "live sat");
    put(".restore-staging/line_vault.json", "staged vault");
    put(".restore-journal.json", std::string(R"({"paths": )") + GetParam().paths + "}");
    EXPECT_EQ(exit_code_in_child([&] { recover_workspace(root()); }), 0) << "the start hung";

    write_archive(outer_ / "new.zip", {{"line_vault.json", "new vault"}});
    try {
        restore_workspace_backup(outer_ / "new.zip", root(), "1.0");
        FAIL() << "the restore went on over the damaged journal";
    } catch (const BackupError& error) {
        EXPECT_NE(std::string(error.what()).find(" twice; it was left as it is"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(get("line_vault.json"), "live vault");
    EXPECT_EQ(get("data/Saturday.xlsx"), "live sat");
    EXPECT_TRUE(fs::exists(root() / ".restore-journal.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, RepeatingJournal,
    ::testing::Values(JournalCase{"one_path_twice", R"(["line_vault.json", "line_vault.json"])"},
                      JournalCase{"paths_differing_in_letter_case_only",
                                  R"(["data/Saturday.xlsx", "line_vault.json", "data/SATURDAY.xlsx"])"}),
    [](const auto& info) { return std::string(info.param.label); });

class BookkeepingMember : public BackupTest, public ::testing::WithParamInterface<const char*> {};

// Lock, journal, staging, probe and temporary names are ours, never an archive's: a
// restore that took one could replace a live lock file.
TEST_P(BookkeepingMember, IsNeverRestored) {
    const std::string name = GetParam();
    put("data/.Powerball.xlsx.lock", "live lock");
    write_archive(outer_ / "crafted.zip", {{name, "planted"}, {"line_vault.json", "restored"}});
    EXPECT_FALSE(detail::is_restorable_path(name));
    auto summary = restore_workspace_backup(outer_ / "crafted.zip", root(), "1.0");
    EXPECT_EQ(summary.restored_paths, std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(get("data/.Powerball.xlsx.lock"), "live lock");
    if (name != "data/.Powerball.xlsx.lock") {
        EXPECT_FALSE(fs::exists(root() / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BookkeepingMember,
                         ::testing::Values("data/.Powerball.xlsx.lock", "data/sub/.ballvane-workspace.lock",
                                           "data/.Powerball.xlsx.tmp-0123456789ab",
                                           "data/.restore-staging/Powerball.xlsx",
                                           "data/.restore-journal.json", "data/.backup-output.json",
                                           "data/.write-test-12-1-0a0b0c0d"));

// The journal must be on disk before the first live file is replaced: the restore is
// killed at that first replacement, and the next start must finish it.
TEST_F(BackupTest, ARestoreKilledAtItsFirstReplacementIsFinishedByTheNextStart) {
    put("line_vault.json", "old vault");
    put("learning.json", "old learning");
    put("data/Saturday.xlsx", "old sat");
    write_archive(outer_ / "new.zip", {{"line_vault.json", "new vault"},
                                       {"learning.json", "new learning"},
                                       {"data/Saturday.xlsx", "new sat"}});
    const int code = exit_code_in_child([&] {
        detail::file_system_calls().rename = [](const char* from, const char* to) {
            if (std::strstr(from, ".restore-staging") != nullptr)
                ::_exit(9);
            return ::rename(from, to);
        };
        restore_workspace_backup(outer_ / "new.zip", root(), "1.0");
    });
    ASSERT_EQ(code, 9) << "the restore never replaced a live file";
    EXPECT_EQ(get("line_vault.json"), "old vault");

    recover_workspace(root());
    EXPECT_EQ(get("line_vault.json"), "new vault");
    EXPECT_EQ(get("learning.json"), "new learning");
    EXPECT_EQ(get("data/Saturday.xlsx"), "new sat");
    EXPECT_FALSE(fs::exists(root() / ".restore-staging"));
    EXPECT_FALSE(fs::exists(root() / ".restore-journal.json"));
}

TEST_F(BackupTest, TheNextStartRemovesTheTemporaryOfABackupKilledOutsideTheWorkspace) {
    put("line_vault.json", "vault");
    TempDir elsewhere;
    const int code = exit_code_in_child([&] {
        detail::file_system_calls().rename = [](const char* from, const char* to) {
            if (std::strstr(to, "out.zip") != nullptr)
                ::_exit(9);
            return ::rename(from, to);
        };
        create_workspace_backup(elsewhere / "out.zip", root(), "1.0");
    });
    ASSERT_EQ(code, 9);
    ASSERT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1)
        << "the killed backup left no temporary";

    EXPECT_EQ(recover_workspace(root()), 1);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(get("line_vault.json"), "vault");
}

struct TemporaryCase {
    const char* path;
    bool ours;
};

// Only names this program gives its temporaries (".<name>.tmp-" and 12 lowercase hex
// digits, in the root, data and backups) are removed at start; a user's look-alikes stay.
TEST_F(BackupTest, StartUpRemovesOnlyThisProgramsTemporaries) {
    const std::vector<TemporaryCase> cases = {
        {".line_vault.json.tmp-0123456789ab", true},
        {"data/.Saturday.xlsx.tmp-abcdef012345", true},
        {"backups/.b.zip.tmp-00112233aabb", true},
        {".notes.txt.tmp-holidaynotes", false},
        {".notes.txt.tmp-0123", false},
        {"notes.txt.tmp-0123456789ab", false},
        {".notes.txt.tmp-0123456789AB", false},
        {"data/.notes.txt.tmp-0123456789abc", false},
        {"notes/.notes.txt.tmp-0123456789ab", false},
    };
    for (const auto& row : cases)
        put(row.path, "content");
    EXPECT_EQ(recover_workspace(root()), 3);
    for (const auto& row : cases)
        EXPECT_EQ(fs::exists(root() / row.path), !row.ours) << row.path;
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

RunResult saved_pick(std::string title) {
    RunResult pick;
    pick.title = std::move(title);
    pick.type = "Prediction";
    pick.numbers = {1, 2, 3, 4, 5, 6, 7};
    pick.bonus_numbers = {9};
    return pick;
}

std::string member_text(const fs::path& archive, const std::string& name) {
    for (const auto& member : read_members(archive)) {
        if (member.name == name)
            return member.content;
    }
    return {};
}

TEST_F(BackupTest, TheVaultTravelsAsTheDocumentEarlierVersionsReadAndComesBack) {
    const fs::path vault = root() / "line_vault.json";
    const auto kept = add_saved_lines("Powerball", {saved_pick("Keep")}, vault, "Keep");
    track_latest_result(
        "Powerball",
        test::latest_result_of(Json{{"draw_number", 1500}, {"main_numbers", {1, 2, 3, 10, 11, 12, 13}}}),
        vault);
    const Json before = test::exported_vault(vault);

    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "2.0");

    EXPECT_EQ(backup.archived_paths, std::vector<std::string>{"line_vault.json"});
    const std::string carried = member_text(backup.destination, "line_vault.json");
    // An earlier version reads the member whole as its document and would write it the same.
    const auto earlier = parse_json_text(carried);
    ASSERT_TRUE(earlier && earlier->is_object());
    EXPECT_EQ(*earlier, before);
    EXPECT_EQ(carried, dump_json_document(before));
    for (const auto& name : files_below(root()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";

    add_saved_lines("Powerball", {saved_pick("After the backup")}, vault);
    auto summary = restore_workspace_backup(backup.destination, root(), "2.0");

    EXPECT_EQ(summary.restored_paths, std::vector<std::string>{"line_vault.json"});
    const auto snapshot = get_game_snapshot("Powerball", vault);
    ASSERT_EQ(snapshot.total_saved_lines, 1);
    EXPECT_EQ(snapshot.saved_lines[0].line.id, kept[0].id);
    EXPECT_EQ(snapshot.total_tracked_results, 1);
    EXPECT_EQ(test::exported_vault(vault), before);
    const Json safety = parse_json_text(member_text(summary.safety_backup_path, "line_vault.json")).value();
    EXPECT_EQ(safety["saved_lines"].size(), 2u) << "the safety backup holds the vault before the restore";
}

TEST_F(BackupTest, AnEarlierVersionsArchiveRestoresIntoANewDatabase) {
    const fs::path vault = root() / "line_vault.json";
    add_saved_lines("Powerball", {saved_pick("Replaced")}, vault);
    const std::string earlier_document =
        read_text_file(test::fixture_path("vault/checks_before_divisions.json"));
    write_archive(outer_ / "earlier.zip",
                  {{"line_vault.json", earlier_document},
                   {"backup_manifest.json", R"({"version": "0.9", "archived_paths": ["line_vault.json"]})"}});

    restore_workspace_backup(outer_ / "earlier.zip", root(), "2.0");

    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_saved_lines, 0);
    const auto snapshot = get_game_snapshot("Oz Lotto", vault);
    EXPECT_EQ(snapshot.total_saved_lines, 1);
    EXPECT_EQ(snapshot.total_tracked_results, 1);
    EXPECT_EQ(read_text_file(root() / "line_vault.json.migrated"), earlier_document);
}

}  // namespace
}  // namespace bv
