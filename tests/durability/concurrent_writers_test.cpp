#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "accounts/access_manager.h"
#include "common/json_document.h"
#include "engine/autonomous.h"
#include "history/workbook_sync.h"
#include "maintenance/backup_manager.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

constexpr int WRITERS = 8;
constexpr int ROUNDS = 12;

// Forks the writers, lets them start together and waits for all; gives how many failed.
int run_writers(int count, const std::function<void(int)>& work) {
    int gate[2];
    if (::pipe(gate) != 0)
        return count;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)!::read(gate[0], &byte, 1);
            int code = 0;
            try {
                work(i);
            } catch (const std::exception&) {
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed;
}

RunResult line(int tag) {
    RunResult result;
    result.title = "Writer " + std::to_string(tag);
    result.numbers = {1, 2, 3, 4, 5, 6};
    return result;
}

// Draw numbers and winning numbers both distinct for the first 96 serials.
LatestResult draw(long long number, int serial) {
    return test::latest_result_of(
        Json{{"draw_number", number},
             {"draw_date", "2031-05-08"},
             {"main_numbers", {1 + serial % 12, 13 + serial / 12, 30, 31, 32, 33, 34}},
             {"secondary_numbers", {7}}});
}

class ConcurrentWriters : public ::testing::Test {
protected:
    test::ScopedWorkspace workspace;
};

TEST_F(ConcurrentWriters, NoSavedVaultLineIsLost) {
    fs::path vault = workspace.root() / "line_vault.json";
    for (int round = 0; round < ROUNDS; ++round) {
        ASSERT_EQ(
            run_writers(WRITERS,
                        [&](int i) {
                            add_saved_lines("Saturday Lotto", {line(round * WRITERS + i), line(-1)}, vault);
                        }),
            0);
    }
    const Json saved_lines = load_vault(vault)["saved_lines"];
    std::set<std::string> names;
    for (const auto& saved : saved_lines) {
        std::string name = json_string(saved, "name");
        names.insert(name.substr(0, name.find(" | ")));
    }
    EXPECT_EQ(saved_lines.size(), 2u * WRITERS * ROUNDS);
    EXPECT_EQ(names.size(), 1u + WRITERS * ROUNDS);
}

TEST_F(ConcurrentWriters, NoRunLogEntryIsLost) {
    for (int round = 0; round < ROUNDS; ++round)
        ASSERT_EQ(run_writers(WRITERS,
                              [&](int i) {
                                  save_run(workspace.workspace(),
                                           "Game " + std::to_string(round * WRITERS + i), {{1}});
                              }),
                  0);
    auto log = read_json_document(workspace.workspace().run_log());
    ASSERT_TRUE(log && log->is_array());
    std::set<std::string> games;
    for (const auto& entry : *log)
        games.insert(json_string(entry, "game"));
    EXPECT_EQ(games.size(), static_cast<std::size_t>(WRITERS * ROUNDS));
}

TEST_F(ConcurrentWriters, NoNewAccountIsLost) {
    detail::ScopedPasswordHashIterations fast(1);
    fs::path store = workspace.root() / "account_access.json";
    for (int round = 0; round < ROUNDS; ++round) {
        ASSERT_EQ(run_writers(WRITERS,
                              [&](int i) {
                                  auto n = std::to_string(round * WRITERS + i);
                                  create_account("Player " + n, "p" + n + "@example.com", "secret-words-" + n,
                                                 store);
                              }),
                  0);
    }
    EXPECT_EQ(list_accounts(store).size(), static_cast<std::size_t>(WRITERS * ROUNDS));
}

TEST_F(ConcurrentWriters, NoAppendedWorkbookRowIsLost) {
    fs::path workbook = workspace.root() / "data" / "Powerball.xlsx";
    fs::create_directories(workbook.parent_path());
    fs::copy_file(fs::path(BV_BIN_DIR) / "data" / "Powerball.xlsx", workbook);
    const long long first = 900000;
    for (int round = 0; round < ROUNDS; ++round) {
        ASSERT_EQ(
            run_writers(WRITERS,
                        [&](int i) {
                            int serial = round * WRITERS + i;
                            if (!append_latest_result_to_workbook(workbook, draw(first + serial, serial)))
                                throw std::runtime_error("not appended");
                        }),
            0);
    }
    int missing = 0;
    for (int serial = 0; serial < WRITERS * ROUNDS; ++serial)
        missing += append_latest_result_to_workbook(workbook, draw(first + serial, serial));
    EXPECT_EQ(missing, 0);
}

// The archive holds a workbook with a draw the live one lacks; whatever the order, an
// append racing the restore must not put the old workbook back.
TEST_F(ConcurrentWriters, AnAppendNeverUndoesARestoredWorkbook) {
    const fs::path root = workspace.root();
    fs::path workbook = root / "data" / "Powerball.xlsx";
    fs::create_directories(workbook.parent_path());
    fs::path seed = fs::path(BV_BIN_DIR) / "data" / "Powerball.xlsx";
    fs::copy_file(seed, workbook);
    ASSERT_TRUE(append_latest_result_to_workbook(workbook, draw(777777, 95)));
    test::TempDir archives;
    create_workspace_backup(archives / "restored.zip", root, "1.0");
    for (int round = 0; round < ROUNDS; ++round) {
        fs::copy_file(seed, workbook, fs::copy_options::overwrite_existing);
        ASSERT_EQ(run_writers(WRITERS,
                              [&](int i) {
                                  if (i == 0)
                                      restore_workspace_backup(archives / "restored.zip", root, "1.0");
                                  else
                                      append_latest_result_to_workbook(
                                          workbook, draw(800000 + round * 10 + i, round * WRITERS + i));
                              }),
                  0);
        EXPECT_FALSE(append_latest_result_to_workbook(workbook, draw(777777, 95))) << "round " << round;
    }
}

}  // namespace
}  // namespace bv
