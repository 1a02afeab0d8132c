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
#include "common/desktop_settings.h"
#include "common/file_lock.h"
#include "common/json_document.h"
#include "common/zip_archive.h"
#include "maintenance/backup_contents.h"
#include "maintenance/backup_fixture.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

using namespace backup_test;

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
// --- agreement between backup and restore, and interrupted restores -------------------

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
    for (std::size_t i = 0; i < BACKUP_ZIP_LIMITS.max_entries; ++i)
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

}  // namespace
}  // namespace bv
