#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/processes.h"
#include "support/temp_dir.h"

// ballvane-cli against a workspace another process holds, many processes start on at
// once, or the user may not write.
namespace bv {
namespace {

namespace fs = std::filesystem;

class WorkspaceAccess : public ::testing::Test {
protected:
    test::CliSandbox sandbox{{"data"}};

    fs::path root() const { return sandbox.app(); }
    test::ProcessResult cli(const std::string& args, const std::string& environment = {},
                            const std::string& stdin_text = {}) const {
        return sandbox.run(args, environment, stdin_text);
    }
    // The vault's stored bytes: its database with the journal beside it.
    std::string vault_text() const {
        std::string text = test::read_text_file(root() / "line_vault.sqlite3");
        if (fs::exists(root() / "line_vault.sqlite3-wal"))
            text += test::read_text_file(root() / "line_vault.sqlite3-wal");
        return text;
    }
};

struct HeldCase {
    const char* label;
    std::string args;
    // What the waiter names: the document, or the whole workspace for a restore.
    std::string waits_for;
};

// A CLI stopped with Ctrl+Z while it holds the vault: every other writer and every
// restore says whom it waits for, gives up at the bound and changes nothing.
TEST_F(WorkspaceAccess, WritersAndRestoresGiveUpOnAStoppedHolderAndChangeNothing) {
    ASSERT_EQ(cli("generate --systems 0 --save-to-vault").exit_code, 0);
    test::TempDir out;
    ASSERT_EQ(cli("backup --output '" + (out / "a.zip").string() + "'").exit_code, 0);
    const auto listed = cli("vault --json");
    const std::string id = json_string(Json::parse(listed.out)["saved_lines"][0], "id");
    const std::string before = vault_text();
    const std::vector<HeldCase> cases = {
        {"vault save", "generate --systems 0 --save-to-vault", (root() / "line_vault.sqlite3").string()},
        {"vault delete", "vault delete " + id, (root() / "line_vault.sqlite3").string()},
        {"restore", "restore '" + (out / "a.zip").string() + "' --yes", root().string()},
    };
    test::StoppedHolder holder(root() / "line_vault.sqlite3");
    const std::string whom =
        "another Ballvane process (pid " + std::to_string(holder.pid()) + ") to finish with ";
    for (const auto& row : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = cli(row.args, "BALLVANE_LOCK_WAIT_MS=1500");
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.exit_code, 1) << row.label;
        EXPECT_NE(result.err.find("waiting for " + whom + row.waits_for + "...\n"), std::string::npos)
            << row.label << ": " << result.err << "\nexpected: " << whom + row.waits_for;
        EXPECT_NE(result.err.find("Gave up after 1500 ms waiting for " + whom + row.waits_for +
                                  "; nothing was changed."),
                  std::string::npos)
            << row.label << ": " << result.err;
        EXPECT_LT(waited, std::chrono::seconds(20)) << row.label;
        EXPECT_EQ(vault_text(), before) << row.label;
    }
    EXPECT_FALSE(fs::exists(root() / "backups")) << "a restore wrote its safety backup";
}

// Each decided "no account yet, so I am the owner" before any had saved; three then
// failed instead of adding plain accounts after the owner.
TEST_F(WorkspaceAccess, ParallelFirstAccountAddsGiveOneOwnerAndPlainAccountsAfterIt) {
    std::string script;
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        script += "(echo long-enough-password-" + n + " | BALLVANE_DATA_DIR='" + sandbox.user_dir().string() +
                  "' '" + (root() / "ballvane-cli").string() + "' accounts add --name 'Player " + n +
                  "' --email p" + n + "@example.com >/dev/null 2>&1; echo $? >> '" +
                  (root() / "codes").string() + "') & ";
    }
    ASSERT_EQ(test::run_process(script + "wait").exit_code, 0);
    EXPECT_EQ(test::read_text_file(root() / "codes"), "0\n0\n0\n0\n");
    const Json store = read_json_document(root() / "account_access.json").value_or(Json());
    ASSERT_EQ(store["accounts"].size(), 4u);
    int owners = 0;
    for (const auto& account : store["accounts"])
        owners += json_string(account, "role") == "owner";
    EXPECT_EQ(owners, 1);
}

// Runs the CLI as a user who may not write the workspace: as root, whom permission bits
// do not stop, the unprivileged user "nobody".
class ReadOnlyWorkspace : public WorkspaceAccess {
protected:
    void SetUp() override {
        // The program folder is no workspace for that user: the data folder is.
        fs::permissions(sandbox.app().parent_path(), fs::perms(0755));
        fs::create_directories(sandbox.user_dir());
        fs::permissions(root(), fs::perms(0555));
        if (::geteuid() == 0) {
            runner_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
            ::chown(sandbox.user_dir().c_str(), 65534, 65534);
        }
        fs::permissions(out_.path(), fs::perms(0777));
    }
    void TearDown() override {
        fs::permissions(root(), fs::perms(0755));
        set_writable(workspace(), true);
    }

    // Every folder and file below, the folder itself included.
    static void set_writable(const fs::path& folder, bool writable) {
        const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
        fs::permissions(folder, fs::perms::owner_write, options);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            fs::permissions(entry.path(), fs::perms::owner_write, options);
    }

    fs::path workspace() const { return sandbox.user_dir(); }
    test::ProcessResult as_user(const std::string& args, const std::string& stdin_text = {}) const {
        return test::run_process(runner_ + "env BALLVANE_DATA_DIR='" + workspace().string() + "' '" +
                                     (root() / "ballvane-cli").string() + "' " + args,
                                 stdin_text);
    }
    // Whether the user really cannot write the folder (as root without setpriv it could).
    bool cannot_write(const fs::path& folder) const {
        return test::run_process(runner_ + "touch '" + (folder / "probe").string() + "'").exit_code != 0;
    }

    std::string runner_;
    test::TempDir out_;
};

TEST_F(ReadOnlyWorkspace, IsReadAndEveryWriteSaysTheFolderIsReadOnly) {
    ASSERT_EQ(as_user("generate --game Powerball --systems 0 --save-to-vault").exit_code, 0);
    ASSERT_TRUE(fs::exists(workspace() / "line_vault.sqlite3"));
    fs::remove(workspace() / "data" / "ozlotto.xlsx");
    set_writable(workspace(), false);
    if (!cannot_write(workspace()))
        GTEST_SKIP() << "this user may write a folder without write permission";

    for (const char* reader :
         {"vault --game Powerball", "history --game Powerball", "history --game 'Oz Lotto'", "accounts"}) {
        const auto result = as_user(reader);
        EXPECT_EQ(result.exit_code, 0) << reader << ": " << result.err;
        EXPECT_EQ(result.err, "") << reader;
    }
    const auto backup = as_user("backup --output '" + (out_ / "copy.zip").string() + "'");
    EXPECT_EQ(backup.exit_code, 0) << backup.err;

    const std::string read_only = "the folder " + workspace().string() + " is read-only";
    for (const char* writer : {"generate --game Powerball --systems 0 --save-to-vault",
                               "accounts add --name A --email a@example.com"}) {
        const auto result = as_user(writer, "long-enough-password\n");
        EXPECT_EQ(result.exit_code, 1) << writer;
        EXPECT_NE(result.err.find(read_only), std::string::npos) << writer << ": " << result.err;
        EXPECT_EQ(result.err.find("Could not lock"), std::string::npos) << writer << ": " << result.err;
    }
}

}  // namespace
}  // namespace bv
