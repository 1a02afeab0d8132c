#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Drives "accounts add" on a pseudo-terminal: waits for each prompt before typing, and
// prints everything the terminal showed, then the exit code on a line of its own.
constexpr const char* TERMINAL_SCRIPT = R"(
import os, subprocess, sys
cli, first, second = sys.argv[1], sys.argv[2], sys.argv[3]
master, slave = os.openpty()
child = subprocess.Popen([cli, 'accounts', 'add', '--name', 'Tess', '--email', 'tess@example.com'],
                         stdin=slave, stdout=slave, stderr=slave, close_fds=True)
os.close(slave)
shown = b''
def wait_for(text):
    global shown
    while text not in shown:
        chunk = os.read(master, 1024)
        if not chunk:
            raise SystemExit('terminal closed early: %r' % shown)
        shown += chunk
wait_for(b'Password: ')
os.write(master, first.encode() + b'\n')
wait_for(b'Repeat password: ')
os.write(master, second.encode() + b'\n')
code = child.wait(timeout=60)
try:
    while True:
        chunk = os.read(master, 1024)
        if not chunk:
            break
        shown += chunk
except OSError:
    pass
sys.stdout.write(shown.decode(errors='replace') + '\nexit=%d\n' % code)
)";

class AccountsCommand : public test::CliSuite<AccountsCommand> {
protected:
    void SetUp() override {
        CliSuite::SetUp();
        test::write_text_file(terminal_script(), TERMINAL_SCRIPT);
    }

    static fs::path terminal_script() { return sandbox().elsewhere() / "terminal.py"; }
    static fs::path store() { return app() / "account_access.json"; }
    static Json stored() { return read_json_document(store()).value_or(Json()); }
    static test::ProcessResult cli(const std::string& args, const std::string& input = {}) {
        return sandbox().run("accounts " + args, {}, input);
    }
    static test::ProcessResult on_terminal(const std::string& first, const std::string& second) {
        return test::run_process(std::string(BV_PYTHON3) + " '" + terminal_script().string() + "' '" +
                                 (app() / "ballvane-cli").string() + "' '" + first + "' '" + second + "'");
    }
};

TEST_F(AccountsCommand, AnEmptyStoreListsNothingAndWritesNothing) {
    auto text = cli("");
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out, "No accounts yet. The first account added becomes the owner.\n");
    EXPECT_EQ(cli("--json").out, "{\n  \"accounts\": []\n}\n");
    EXPECT_FALSE(fs::exists(store()));
}

TEST_F(AccountsCommand, TheFirstAccountIsTheSignedInOwnerAndLaterOnesFollowTheFlag) {
    auto first = cli("add --name 'Olive Owner' --email ' Olive@Example.com '", "first pass\nnot read\n");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.out, "Owner setup complete: Olive Owner <olive@example.com> is signed in.\n");
    EXPECT_EQ(first.err, "") << "no prompt when the password comes from a pipe";
    Json document = stored();
    ASSERT_EQ(document["accounts"].size(), 1u);
    EXPECT_EQ(document["accounts"][0]["plan"], "Studio Owner");
    EXPECT_EQ(document["session"]["account_id"], document["accounts"][0]["id"]);

    // The stored hash is of the first line alone, at the store's full round count.
    const std::string salt = document["accounts"][0]["password_salt"];
    auto python =
        test::run_process(std::string(BV_PYTHON3) +
                          " -c \"import hashlib; print(hashlib.pbkdf2_hmac('sha256', b'first pass', "
                          "bytes.fromhex('" +
                          salt + "'), 200000, 32).hex())\"");
    EXPECT_EQ(python.out, document["accounts"][0]["password_hash"].get<std::string>() + "\n");

    auto member = cli("add --name bob --email bob@example.com", "password2\n");
    ASSERT_EQ(member.exit_code, 0) << member.err;
    EXPECT_EQ(member.out, "Created member account bob <bob@example.com>.\n");
    auto owner = cli("add --owner --name Al --email al@example.com", "password3");
    ASSERT_EQ(owner.exit_code, 0) << owner.err;
    EXPECT_EQ(owner.out, "Created owner account Al <al@example.com>.\n");

    auto listed = cli("").out;
    const std::string olive_id = document["accounts"][0]["id"];
    auto al_at = listed.find("  Al | al@example.com | Role: Owner | Plan: Desktop Pro\n");
    auto olive_at = listed.find(olive_id +
                                "  Olive Owner | olive@example.com | Role: Owner | Plan: Studio Owner"
                                " | Last sign-in: 20");
    auto bob_at = listed.find("  bob | bob@example.com | Role: Member | Plan: Desktop Pro\n");
    ASSERT_NE(al_at, std::string::npos) << listed;
    ASSERT_NE(olive_at, std::string::npos) << listed;
    ASSERT_NE(bob_at, std::string::npos) << listed;
    EXPECT_LT(al_at, olive_at);
    EXPECT_LT(olive_at, bob_at);
    EXPECT_EQ(listed.find(" | signed in\n"), listed.find("\n", olive_at) - 12) << "only the signed-in owner";
}

TEST_F(AccountsCommand, JsonListsTheViewsInListingOrderWithoutSecrets) {
    cli("add --name Olive --email olive@example.com", "password1\n");
    cli("add --name bob --email bob@example.com", "password2\n");
    cli("add --owner --name Al --email al@example.com", "password3\n");
    auto result = cli("--json");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Json list = Json::parse(result.out)["accounts"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["display_name"], "Al");
    EXPECT_EQ(list[1]["display_name"], "Olive");
    EXPECT_EQ(list[2]["display_name"], "bob");
    EXPECT_EQ(list[1]["is_current"], true);
    EXPECT_EQ(list[0]["is_current"], false);
    std::vector<std::string> keys;
    for (const auto& item : list[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "display_name", "email", "role", "plan", "created_at",
                                              "last_signed_in_at", "is_current"}));
    EXPECT_EQ(result.out.find("password"), std::string::npos);
}

TEST_F(AccountsCommand, ARefusalPrintsTheStoresMessageAndChangesNothing) {
    cli("add --name Olive --email olive@example.com", "password1\n");
    const std::string before = test::read_text_file(store());
    auto taken = cli("add --name Other --email OLIVE@example.com", "password2\n");
    EXPECT_EQ(taken.exit_code, 1);
    EXPECT_EQ(taken.err, "That email is already in use.\n");
    auto short_password = cli("add --name Other --email other@example.com", "short\n");
    EXPECT_EQ(short_password.exit_code, 1);
    EXPECT_EQ(short_password.err, "Password must be at least 8 characters long.\n");
    EXPECT_EQ(test::read_text_file(store()), before);
}

TEST_F(AccountsCommand, UsageErrorsExitWithTwo) {
    EXPECT_EQ(cli("add --name Olive", "password1\n").exit_code, 2);
    EXPECT_EQ(cli("remove x").exit_code, 2);
    EXPECT_EQ(cli("--owner").exit_code, 2);
    EXPECT_FALSE(fs::exists(store()));
}

TEST_F(AccountsCommand, OnATerminalThePasswordIsAskedTwiceAndNeverShown) {
    auto result = on_terminal("tty secret 1", "tty secret 1");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Password: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Repeat password: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Owner setup complete: Tess <tess@example.com> is signed in."),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("tty secret"), std::string::npos) << "echoed: " << result.out;
    EXPECT_NE(result.out.find("exit=0"), std::string::npos) << result.out;
}

TEST_F(AccountsCommand, OnATerminalTwoDifferentAnswersCreateNothing) {
    auto result = on_terminal("tty secret 1", "tty secret 2");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("The two passwords do not match."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("exit=1"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(store()));
}

}  // namespace
}  // namespace bv
