/*
 * Exercises restoring a workspace backup from both sides: archives that must be refused or
 * filtered, and archives that must bring the workspace back. A case fills a workspace with put,
 * makes an archive through create_workspace_backup, write_archive or a stored fixture, restores
 * it, and then compares file contents, the summary and any safety backup. Refusals are also
 * checked for what they leave untouched. The later cases kill a child process in the middle of a
 * rename and let recover_workspace clean up, and the last ones carry the vault through an archive
 * as a JSON document.
 */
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
#include "support/vault_document.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

using namespace backup_test;

// --- restoring archives from elsewhere --------------------------------------------

struct ArchiveCase {
    const char* label;
    // File name below the maintenance fixture folder.
    const char* fixture;
    // Empty when the restore must succeed.
    std::string error_prefix;
    // Compared as a whole list, so the order of the restored paths counts as well.
    std::vector<std::string> restored;
    // The version the manifest states, or "Unknown" when the archive has no usable manifest.
    std::string version;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one BackupTest already has.
class RestoreArchive : public BackupTest, public ::testing::WithParamInterface<ArchiveCase> {};

const std::string NO_FILES =
    "This backup does not contain any Ballvane workspace files that can be restored.";

// An empty error_prefix selects the success branch. In the other branch the workspace must hold
// exactly its one original file afterwards, which also rules out a safety backup made before the
// refusal.
TEST_P(RestoreArchive, RestoresOnlySafeListedMembersOrChangesNothing) {
    const auto& row = GetParam();
    put("line_vault.json", "original");
    fs::path archive = test::fixture_path(std::string("maintenance/") + row.fixture);

    if (!row.error_prefix.empty()) {
        try {
            restore_workspace_backup(archive, root(), "1.0");
            FAIL() << "the restore went through";
        } catch (const BackupError& error) {
            // Only the start of the message is compared, because some rows give just the fixed
            // opening and leave the detail after it open. The full text is printed on a mismatch.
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

// The first five rows hold only names that may not be restored, so they end in the same message as
// an archive with nothing in it to use. Damage to the archive structure is reported as "Could not
// read", while a member whose size or checksum is wrong is reported as "Could not restore". An
// unusable manifest is no error: the restorable members are then taken in sorted order. A usable
// manifest can list paths that are missing or unsafe without failing the restore.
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
    // Only the member that a restore of this same archive puts back is listed, and the question to
    // the user takes its count of 1 from that list.
    EXPECT_EQ(inspection.archived_paths, std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(restore_question(inspection),
              "Restore backup version 0.9.1 with 1 archived file(s)?\n\n"
              "Ballvane will create a safety backup of the current workspace first.");
}

TEST_F(BackupTest, AMissingBackupFileIsNamedInTheError) {
    fs::path missing = outer_ / "gone.zip";
    try {
        // Inspection alone has to report the missing file, before any workspace is involved.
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
    // Both archived files are changed after the backup, so finding v1 again proves that the
    // restore wrote them. learning.json appears only now and must survive, since a restore
    // replaces files but does not delete others.
    put("line_vault.json", "vault v2");
    put("data/Saturday.xlsx", "sat v2");
    put("learning.json", "not in the archive");

    auto summary = restore_workspace_backup(backup.destination, root(), "1.1");

    EXPECT_EQ(get("line_vault.json"), "vault v1");
    EXPECT_EQ(get("data/Saturday.xlsx"), "sat v1");
    EXPECT_EQ(get("learning.json"), "not in the archive");
    EXPECT_EQ(summary.destination_root, root());
    // The summary gives the version stored in the archive, 1.0, while the safety backup's name
    // carries the version passed to the restore, 1.1.
    EXPECT_EQ(summary.backup_version, "1.0");
    EXPECT_EQ(summary.restored_paths, (std::vector<std::string>{"line_vault.json", "data/Saturday.xlsx"}));
    auto safety = files_below(root() / "backups");
    // An assertion rather than an expectation, because the next lines index the first element.
    ASSERT_EQ(safety.size(), 1u);
    EXPECT_NE(safety[0].find("Ballvane-backup-1.1-pre-restore-"), std::string::npos);
    EXPECT_EQ(summary.safety_backup_path, root() / "backups" / safety[0]);
    auto kept = read_members(summary.safety_backup_path);
    // Three workspace files plus the manifest make four members. The vault comes first and holds
    // v2, so the copy was taken before anything was replaced.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].content, "vault v2");
    EXPECT_EQ(restore_complete_message(summary),
              "Workspace restore complete.\n\nRestored files: 2\nSafety backup: " +
                  summary.safety_backup_path.string());
}

// Without them a restore would tell a win again and lose the tray setting.
TEST_F(BackupTest, TheToldWinsAndTheTraySettingComeBackWithARestore) {
    const auto told = R"({"told": ["Powerball|1590|aaaaaaaaaaaa"]})";
    put("told_wins.json", told);
    save_keep_checking_in_tray(root() / "desktop_settings.json", true);
    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "1.0");
    EXPECT_EQ(backup.archived_paths, (std::vector<std::string>{"told_wins.json", "desktop_settings.json"}));
    // Both values are turned to their opposite after the backup, so neither check below can pass
    // on content that was simply left in place.
    put("told_wins.json", R"({"told": []})");
    save_keep_checking_in_tray(root() / "desktop_settings.json", false);

    restore_workspace_backup(backup.destination, root(), "1.1");

    EXPECT_EQ(get("told_wins.json"), told);
    EXPECT_TRUE(load_desktop_settings(root() / "desktop_settings.json").keep_checking_in_tray);
}

// An archive of a version that did not carry them restores what it holds and leaves the
// record of told wins and the tray setting as the user has them now.
TEST_F(BackupTest, AnEarlierArchiveWithoutToldWinsOrSettingsLeavesTheCurrentOnes) {
    const auto told = R"({"told": ["Oz Lotto|1500|bbbbbbbbbbbb"]})";
    put("told_wins.json", told);
    save_keep_checking_in_tray(root() / "desktop_settings.json", true);

    // This archive restores only line_vault.json, so it says nothing about the two files set up
    // above.
    auto summary = restore_workspace_backup(
        test::fixture_path("maintenance/manifest_lists_missing_member.zip"), root(), "1.1");

    EXPECT_EQ(summary.restored_paths, std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(get("told_wins.json"), told);
    EXPECT_TRUE(load_desktop_settings(root() / "desktop_settings.json").keep_checking_in_tray);
}

// The archives and the restored documents hold the account store's hashes.
TEST_F(BackupTest, TheArchivesAndTheRestoredDocumentsAreTheUsersAlone) {
    // Under this umask a file created with the ordinary mode ends up 0644, so 0600 on the archives
    // has to be asked for by the code that writes them. The old value is put back before the
    // checks, because the umask belongs to the whole process.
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
    // The fourth argument places the safety backup inside the workspace, so first.zip is already
    // lying there when the second restore takes its own copy.
    restore_workspace_backup(backup.destination, root(), "1.0", root() / "backups" / "first.zip");

    auto summary =
        restore_workspace_backup(backup.destination, root(), "1.0", root() / "backups" / "second.zip");

    // Only the vault and the manifest are expected. Packing the backups folder as well would make
    // each safety backup contain the ones before it.
    EXPECT_EQ(member_names(summary.safety_backup_path),
              (std::vector<std::string>{"line_vault.json", "backup_manifest.json"}));
}

TEST_F(BackupTest, RestoreCreatesTheFoldersOfDeepDataMembers) {
    // The archive is made from a separate workspace, so root() has no data folder and the restore
    // must create data/a/b itself.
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
    // A path below a regular file can never be created, which makes writing the safety backup fail
    // whatever rights the user running the test has.
    write_text_file(outer_ / "blocker", "a file where a folder is needed");

    EXPECT_THROW(
        restore_workspace_backup(backup.destination, root(), "1.0", outer_ / "blocker" / "safety.zip"),
        IoError);
    // The archive holds v1, so v2 shows that the vault was not replaced once the safety backup had
    // failed.
    EXPECT_EQ(get("line_vault.json"), "v2");
}

TEST_F(BackupTest, AFileWhereTheArchiveHasAFolderStopsTheRestoreBeforeAnythingIsWritten) {
    TempDir source;
    write_text_file(source / "line_vault.json", "restored");
    write_text_file(source / "data/Oz.xlsx", "oz");
    auto backup = create_workspace_backup(outer_ / "b.zip", source.path(), "1.0");
    put("line_vault.json", "current");
    // The archive needs data as a folder to place Oz.xlsx. line_vault.json could have been
    // restored on its own, so its unchanged content shows that all paths are checked before the
    // first write.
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
    // The exact list also proves that no safety backup and no staging files were left by the
    // refused restore.
    EXPECT_EQ(files_below(root()), (std::vector<std::string>{"data", "line_vault.json"}));
}

TEST_F(BackupTest, ADataFolderLinkedOutsideTheWorkspaceIsNeverWrittenThrough) {
    TempDir source;
    write_text_file(source / "data/Oz.xlsx", "oz");
    auto backup = create_workspace_backup(outer_ / "b.zip", source.path(), "1.0");
    TempDir elsewhere;
    fs::create_directories(root());
    // By name data/Oz.xlsx lies inside the workspace, but following the link would put it in the
    // other folder. The check therefore has to look at where the path really leads.
    fs::create_directory_symlink(elsewhere.path(), root() / "data");

    try {
        restore_workspace_backup(backup.destination, root(), "1.0");
        FAIL();
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not restore backup archive: data/Oz.xlsx would be written outside the workspace");
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    // The refusal comes before the safety backup, so not even the backups folder exists.
    EXPECT_FALSE(fs::exists(root() / "backups"));
}

// --- locks, journals and bookkeeping --------------------------------------------------

using test::exit_code_in_child;
using test::StoppedHolder;

TEST_F(BackupTest, ARestoreGivesUpOnAStoppedWriterAndChangesNothing) {
    put("line_vault.json", "old vault");
    write_archive(outer_ / "new.zip", {{"line_vault.json", "new vault"}});
    // The holder lives until the end of the test, so the lock stays taken for the whole restore
    // attempt.
    StoppedHolder holder(root() / "line_vault.json");
    // The wait is given in milliseconds, and 1000 appears in the message as 1 s. The restore must
    // give up after that rather than wait for a writer that will not go on.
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
    // On a file system that ignores letter case both members would land in one file and the later
    // would overwrite the earlier. The error names the second of the pair, and the harmless vault
    // member does not save the archive.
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
    // This needs a file system that tells the two names apart. Where case is ignored, both calls
    // would write one file and there would be no clash to find.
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
    // The refusal must leave no archive at the destination, not even a partial one.
    EXPECT_FALSE(fs::exists(outer_ / "b.zip"));
}

struct JournalCase {
    const char* label;
    // JSON text of the array, put unchanged into the journal document, so a row can hold lists
    // that the program itself would not write.
    const char* paths;
};

class RepeatingJournal : public BackupTest, public ::testing::WithParamInterface<JournalCase> {};

// Such a journal once made every start take one lock twice and hang.
TEST_P(RepeatingJournal, NeitherHangsAStartNorLetsARestoreGuess) {
    put("line_vault.json", "live vault");
    put("data/Saturday.xlsx", "live sat");
    // The staged text differs from both the live and the new vault, so the checks at the end can
    // tell which of the three was used.
    put(".restore-staging/line_vault.json", "staged vault");
    put(".restore-journal.json", std::string(R"({"paths": )") + GetParam().paths + "}");
    // Recovery runs in a child process, so a lock it waits on forever does not block the test's
    // own process. Code 0 means that it returned normally despite the repeated path.
    EXPECT_EQ(exit_code_in_child([&] { recover_workspace(root()); }), 0) << "the start hung";

    write_archive(outer_ / "new.zip", {{"line_vault.json", "new vault"}});
    try {
        restore_workspace_backup(outer_ / "new.zip", root(), "1.0");
        FAIL() << "the restore went on over the damaged journal";
    } catch (const BackupError& error) {
        EXPECT_NE(std::string(error.what()).find(" twice; it was left as it is"), std::string::npos)
            << error.what();
    }
    // Neither the staged vault nor the new one may have been applied, and the journal stays on
    // disk because the restore refuses to decide what it meant.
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
    // The name rule is asked directly first, then checked again through a full restore, so a
    // restore that skipped the rule would still be noticed.
    EXPECT_FALSE(detail::is_restorable_path(name));
    auto summary = restore_workspace_backup(outer_ / "crafted.zip", root(), "1.0");
    EXPECT_EQ(summary.restored_paths, std::vector<std::string>{"line_vault.json"});
    EXPECT_EQ(get("data/.Powerball.xlsx.lock"), "live lock");
    // In the row that names the live lock itself the file exists because the test put it there.
    // Its unchanged content, checked above, is the proof for that row.
    if (name != "data/.Powerball.xlsx.lock") {
        EXPECT_FALSE(fs::exists(root() / name)) << name;
    }
}

// Ordinary files below data can be restored, so these names are refused for their bookkeeping part
// and not for their place. The staging row shows that a folder in the path counts too, not just
// the file name. No name generator is given, since dots and slashes are not allowed in test names,
// so the rows are numbered.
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
        // The replacement is installed inside the child, so the recovery below runs in the parent
        // with the real rename.
        detail::file_system_calls().rename = [](const char* from, const char* to) {
            // Only moves out of the staging folder end the process. Earlier renames, such as those
            // that finish other files, must go through or the restore would never get this far.
            // _exit runs no destructors, so nothing is tidied up, much as with a kill.
            if (std::strstr(from, ".restore-staging") != nullptr)
                ::_exit(9);
            return ::rename(from, to);
        };
        restore_workspace_backup(outer_ / "new.zip", root(), "1.0");
    });
    ASSERT_EQ(code, 9) << "the restore never replaced a live file";
    // The process ended before the rename was carried out, so the live file still has its old
    // content.
    EXPECT_EQ(get("line_vault.json"), "old vault");

    recover_workspace(root());
    // All three files must be new. A recovery that finished only the interrupted file would leave
    // a mix of old and new documents.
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
            // The destination is matched here, not the source, so the child ends when the finished
            // temporary is about to take the name out.zip.
            if (std::strstr(to, "out.zip") != nullptr)
                ::_exit(9);
            return ::rename(from, to);
        };
        create_workspace_backup(elsewhere / "out.zip", root(), "1.0");
    });
    ASSERT_EQ(code, 9);
    ASSERT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1)
        << "the killed backup left no temporary";

    // The start is given only root(), so the killed backup must have left a trace of the outside
    // folder for it to follow. The return value counts the temporaries removed.
    EXPECT_EQ(recover_workspace(root()), 1);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(get("line_vault.json"), "vault");
}

struct TemporaryCase {
    const char* path;
    // True when the start must remove the file, false when it must stay.
    bool ours;
};

// Only names this program gives its temporaries (".<name>.tmp-" and 12 lowercase hex
// digits, in the root, data and backups) are removed at start; a user's look-alikes stay.
TEST_F(BackupTest, StartUpRemovesOnlyThisProgramsTemporaries) {
    // The look-alikes each break one part of the pattern: holidaynotes has 12 characters that are
    // not all hex digits, 0123 is too short, 0123456789abc has 13 digits, one name lacks the
    // leading dot, one uses capital AB, and the last lies in a folder that is not searched.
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
    // Three rows are marked as ours, so the count must be 3 even though nine files were written.
    EXPECT_EQ(recover_workspace(root()), 3);
    for (const auto& row : cases)
        EXPECT_EQ(fs::exists(root() / row.path), !row.ours) << row.path;
}

// The picks differ only in their title, so a test can tell them apart in no other way than by
// title or by the id given on saving.
RunResult saved_pick(std::string title) {
    RunResult pick;
    pick.title = std::move(title);
    pick.type = "Prediction";
    pick.numbers = {1, 2, 3, 4, 5, 6, 7};
    pick.bonus_numbers = {9};
    return pick;
}

// Gives the content of the first member with that name. A missing member and an empty one both
// come back as an empty string, so callers have to check the content.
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
    // Taken after the saved line and the tracked result are in place, and used twice: for the
    // archive's member now and for the vault after the restore.
    const Json before = test::exported_vault(vault);

    auto backup = create_workspace_backup(outer_ / "b.zip", root(), "2.0");

    EXPECT_EQ(backup.archived_paths, std::vector<std::string>{"line_vault.json"});
    const std::string carried = member_text(backup.destination, "line_vault.json");
    // An earlier version reads the member whole as its document and would write it the same.
    const auto earlier = parse_json_text(carried);
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(earlier && earlier->is_object());
    EXPECT_EQ(*earlier, before);
    // Compared as text as well as by value, so the layout of the document is fixed too.
    EXPECT_EQ(carried, dump_json_document(before));
    for (const auto& name : files_below(root()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";

    // Adds a second line that the archive does not know. After the restore the vault must be back
    // to one line, while the safety backup must hold both.
    add_saved_lines("Powerball", {saved_pick("After the backup")}, vault);
    auto summary = restore_workspace_backup(backup.destination, root(), "2.0");

    EXPECT_EQ(summary.restored_paths, std::vector<std::string>{"line_vault.json"});
    const auto snapshot = get_game_snapshot("Powerball", vault);
    ASSERT_EQ(snapshot.total_saved_lines, 1);
    // The saved line keeps its id through the archive, so it is the same record and not a new one
    // with equal numbers.
    EXPECT_EQ(snapshot.saved_lines[0].line.id, kept[0].id);
    EXPECT_EQ(snapshot.total_tracked_results, 1);
    EXPECT_EQ(test::exported_vault(vault), before);
    const Json safety = parse_json_text(member_text(summary.safety_backup_path, "line_vault.json")).value();
    EXPECT_EQ(safety["saved_lines"].size(), 2u) << "the safety backup holds the vault before the restore";
}

TEST_F(BackupTest, AnEarlierVersionsArchiveRestoresIntoANewDatabase) {
    const fs::path vault = root() / "line_vault.json";
    // This Powerball line is in the live vault only. Its count of 0 afterwards shows that the
    // archive's document replaces the vault instead of being merged into it.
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
    // The earlier document remains beside the vault byte for byte, so the conversion to the
    // database does not lose the original.
    EXPECT_EQ(read_text_file(root() / "line_vault.json.migrated"), earlier_document);
}

}  // namespace
}  // namespace bv
