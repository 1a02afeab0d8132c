#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "common/text.h"
#include "support/cli_sandbox.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// The program is copied into a folder of its own with its version and release feed, so
// that folder is both the workspace and the resource directory.
class MaintenanceCommands : public test::CliSuite<MaintenanceCommands> {
public:
    static std::vector<std::string> shipped_files() { return {"VERSION", "release_feed.json"}; }

protected:
    static fs::path elsewhere(const std::string& name) {
        fs::create_directories(sandbox().elsewhere());
        return sandbox().elsewhere() / name;
    }
    static std::string version() { return trim(test::read_text_file(app() / "VERSION")); }
    static void put(const std::string& relative, const std::string& text) {
        test::write_text_file(app() / relative, text);
    }
    static std::string get(const std::string& relative) { return test::read_text_file(app() / relative); }

    static test::ProcessResult cli(const std::string& args, const std::string& env = {}) {
        return sandbox().run(args, "env -u BALLVANE_UPDATE_URL -u BALLVANE_UPDATE_FILE " + env);
    }
};

std::string q(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST_F(MaintenanceCommands, BackupWritesADatedArchiveInTheWorkspace) {
    put("line_vault.json", "{}");
    put("data/Saturday.xlsx", "sat");

    auto result = cli("backup");

    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string prefix =
        "Workspace backup created:\n" + (app() / ("Ballvane-backup-" + version() + "-")).string();
    EXPECT_EQ(result.out.rfind(prefix, 0), 0u) << result.out;
    EXPECT_NE(result.out.find(".zip\n\nArchived files: 2\n  line_vault.json\n  data/Saturday.xlsx\n"),
              std::string::npos)
        << result.out;
}

TEST_F(MaintenanceCommands, BackupToAChosenFileGivesItsSummaryAsJson) {
    put("learning.json", "{}");
    auto target = elsewhere("chosen.zip");

    auto result = cli("backup --json --output " + q(target));

    ASSERT_EQ(result.exit_code, 0) << result.err;
    Json summary = Json::parse(result.out);
    EXPECT_EQ(summary["destination"], target.string());
    EXPECT_EQ(summary["file_count"], 1);
    EXPECT_EQ(summary["archived_paths"], Json::parse(R"(["learning.json"])"));
    EXPECT_TRUE(fs::is_regular_file(target));
}

// learning.json stands for any document: the vault's would move into its database.
TEST_F(MaintenanceCommands, RestoreWithoutYesShowsTheInspectionAndWritesNothing) {
    put("learning.json", "v1");
    auto archive = elsewhere("b.zip");
    ASSERT_EQ(cli("backup --output " + q(archive)).exit_code, 0);
    put("learning.json", "v2");

    auto result = cli("restore " + q(archive));

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Restore backup version " + version() +
                              " with 1 archived file(s)?\n\n"
                              "Ballvane will create a safety backup of the current workspace first.\n"
                              "  learning.json\n");
    EXPECT_NE(result.err.find("--yes"), std::string::npos);
    EXPECT_EQ(get("learning.json"), "v2");
    EXPECT_FALSE(fs::exists(app() / "backups"));
}

TEST_F(MaintenanceCommands, RestoreWithYesReplacesTheFilesBehindASafetyBackup) {
    put("learning.json", "v1");
    auto archive = elsewhere("b.zip");
    ASSERT_EQ(cli("backup --output " + q(archive)).exit_code, 0);
    put("learning.json", "v2");

    auto result = cli("restore --yes " + q(archive));

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(get("learning.json"), "v1");
    EXPECT_EQ(result.out.rfind("Workspace restore complete.\n\nRestored files: 1\nSafety backup: " +
                                   (app() / "backups" / "Ballvane-backup-").string(),
                               0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find("pre-restore-"), std::string::npos);
}

TEST_F(MaintenanceCommands, RestoreRefusesAFileThatIsNotAnArchive) {
    auto text = elsewhere("notes.zip");
    test::write_text_file(text, "plain text");

    auto result = cli("restore --yes " + q(text));

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.rfind("Could not read backup archive: ", 0), 0u) << result.err;
    EXPECT_FALSE(fs::exists(app() / "backups"));
}

// A folder where a file belongs, or a file where a folder belongs, is said in the user's
// words rather than as a raw file-system error.
TEST_F(MaintenanceCommands, AFolderWhereAFileBelongsOrTheReverseIsSaidPlainly) {
    put("learning.json", "{}");
    const fs::path folder = elsewhere("archives");
    fs::create_directories(folder);
    const fs::path file = elsewhere("notes.txt");
    test::write_text_file(file, "x");
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"restore --yes " + q(folder),
         "Could not read backup archive: " + folder.string() + " is a folder, not a backup archive.\n"},
        {"backup --output " + q(file / "sub" / "b.zip"),
         "Could not create workspace backup:\nCould not create the folder " + (file / "sub").string() +
             ": Not a directory\n"},
        {"backup --output " + q(folder), "Could not create workspace backup:\nCould not save " +
                                             folder.string() + ": it is a folder, not a file\n"},
    };
    for (const auto& [args, err] : cases) {
        SCOPED_TRACE(args);
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, err);
    }
    EXPECT_FALSE(fs::exists(app() / "backups"));
}

TEST_F(MaintenanceCommands, RestoreWithoutAnArchiveIsAUsageError) {
    EXPECT_EQ(cli("restore --yes").exit_code, 2);
}

TEST_F(MaintenanceCommands, TheShippedFeedNamesTheCurrentVersion) {
    auto result = cli("update-check");

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Ballvane is already on the latest release: v" + version() +
                                   "\nFeed source: " + (app() / "release_feed.json").string() + "\n",
                               0),
              0u)
        << result.out;
}

TEST_F(MaintenanceCommands, UpdateCheckReportsANewerReleaseFromTheVariableFile) {
    auto feed = elsewhere("feed.json");
    test::write_text_file(feed, R"({"releases": [{"version": "99.0", "notes": ["Big"],
                                    "platforms": {"all": {"installer_name": "setup-99"}}}]})");

    auto text = cli("update-check", "BALLVANE_UPDATE_FILE=" + q(feed));
    auto json = cli("update-check --json", "BALLVANE_UPDATE_FILE=" + q(feed));

    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out, "A newer Ballvane release is available: v99.0\nCurrent version: v" + version() +
                            "\nRelease artifact: setup-99\n\nRelease notes:\n- Big\n\nFeed source: " +
                            feed.string() + "\n");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    Json result = Json::parse(json.out);
    EXPECT_EQ(result["update_available"], true);
    EXPECT_EQ(result["installer_name"], "setup-99");
}

// The command once stopped on the library's exception instead of asking the shipped feed.
TEST_F(MaintenanceCommands, UpdateCheckPassesOverAHostileFeedToTheShippedOne) {
    auto hostile = elsewhere("hostile.json");
    test::write_text_file(hostile, R"({"releases": [{"version": "99.0", "notes": [1e400]}]})");

    auto result = cli("update-check", "BALLVANE_UPDATE_FILE=" + q(hostile));

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Feed source: " + (app() / "release_feed.json").string()), std::string::npos)
        << result.out;
}

TEST_F(MaintenanceCommands, UpdateCheckFailurePrintsTheErrorBoxText) {
    fs::remove(app() / "release_feed.json");
    auto bad = elsewhere("bad.json");
    test::write_text_file(bad, "[]");

    auto result = cli("update-check", "BALLVANE_UPDATE_FILE=" + q(bad));
    fs::copy_file(fs::path(BV_BIN_DIR) / "release_feed.json", app() / "release_feed.json");

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Could not check for updates:\nCould not load an update feed. "
              "Release feed root must be a JSON object. | Release feed not found: " +
                  (app() / "release_feed.json").string() + "\n");
}

}  // namespace
}  // namespace bv
