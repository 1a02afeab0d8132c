#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "accounts/access_manager.h"
#include "common/clock.h"
#include "common/http.h"
#include "common/json_document.h"
#include "engine/autonomous.h"
#include "history/game_history.h"
#include "history/history_import.h"
#include "history/workbook_sync.h"
#include "maintenance/backup_manager.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "support/vault_document.h"
#include "vault/vault_manager.h"
#include "workflows/backfill.h"
#include "workflows/history_catch_up.h"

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
    const Json saved_lines = test::exported_vault(vault)["saved_lines"];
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

// The names of the vault's saved lines without their " - title" part.
std::set<std::string> batch_names(const fs::path& vault) {
    std::set<std::string> names;
    const Json stored = test::exported_vault(vault);
    for (const auto& saved : stored["saved_lines"]) {
        std::string name = json_string(saved, "name");
        names.insert(name.substr(0, name.find(" - ")));
    }
    return names;
}

// A save racing a restore must land wholly before the safety backup (and be kept in it)
// or wait for the swap (and stay live); once it fell between the two and was in neither.
TEST_F(ConcurrentWriters, ASaveRacingARestoreIsKeptInTheSafetyBackupOrAfterTheSwap) {
    constexpr int RESTORE_ROUNDS = 60;
    constexpr int SAVERS = 3;
    const fs::path root = workspace.root();
    const fs::path vault = root / "line_vault.json";
    fs::create_directories(root / "data");
    fs::copy_file(fs::path(BV_BIN_DIR) / "data" / "Powerball.xlsx", root / "data" / "Powerball.xlsx");
    add_saved_lines("Powerball", {line(0)}, vault, "Archived");
    test::TempDir archives;
    create_workspace_backup(archives / "restored.zip", root, "1.0");
    const auto start = std::chrono::steady_clock::now();
    restore_workspace_backup(archives / "restored.zip", root, "1.0");
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20270103);
    int lost = 0;
    for (int round = 0; round < RESTORE_ROUNDS; ++round) {
        fs::remove_all(root / "backups");
        std::vector<long long> delays;
        for (int i = 0; i < SAVERS; ++i)
            delays.push_back(std::uniform_int_distribution<long long>(0, span.count() * 3 / 2)(random));
        ASSERT_EQ(run_writers(SAVERS + 1,
                              [&](int i) {
                                  if (i == SAVERS) {
                                      restore_workspace_backup(archives / "restored.zip", root, "1.0");
                                      return;
                                  }
                                  std::this_thread::sleep_for(std::chrono::microseconds(delays[i]));
                                  add_saved_lines("Powerball", {line(i)}, vault,
                                                  "Round " + std::to_string(round) + "." + std::to_string(i));
                              }),
                  0);
        const auto live = batch_names(vault);
        fs::directory_iterator safety(root / "backups");
        test::TempDir before;
        restore_workspace_backup(safety->path(), before.path(), "1.0");
        const auto kept = batch_names(before / "line_vault.json");
        for (int i = 0; i < SAVERS; ++i) {
            const std::string name = "Round " + std::to_string(round) + "." + std::to_string(i);
            const bool found = live.count(name) || kept.count(name);
            lost += !found;
            EXPECT_TRUE(found) << name << " is neither live nor in the safety backup";
        }
    }
    EXPECT_EQ(lost, 0);
}

// Powerball draw `number`: weekly after the shipped workbook's last (1589 of 29 Oct 2026),
// the same whoever writes it.
Json powerball_range_draw(std::int64_t number) {
    int year = 0, month = 0, day = 0;
    civil_from_days(days_from_civil(2026, 10, 29) + 7 * (number - 1589), year, month, day);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00", year, month, day);
    const int x = static_cast<int>(number % 20);
    return Json{{"DrawNumber", number},
                {"DrawDate", date},
                {"PrimaryNumbers", {1 + x, 22, 23, 24, 25, 26, 27}},
                {"SecondaryNumbers", {1 + x}}};
}

// The results service's draw-range request answered from the draw table above.
class DrawRangeService final : public HttpClient {
public:
    HttpResponse get(const std::string&, const HttpRequestOptions&) override { return {404, "", "", ""}; }
    HttpResponse post_json(const std::string& url, const std::string& body,
                           const HttpRequestOptions&) override {
        const Json request = Json::parse(body);
        Json draws = Json::array();
        for (std::int64_t n = request["MinDrawNo"]; n <= request["MaxDrawNo"].get<std::int64_t>(); ++n)
            draws.push_back(powerball_range_draw(n));
        return {200, Json{{"Draws", draws}}.dump(), "application/json", url};
    }
};

LatestResult latest_result_of(std::int64_t number) {
    const Json draw = powerball_range_draw(number);
    return test::latest_result_of(Json{{"draw_number", number},
                                       {"draw_date", draw["DrawDate"]},
                                       {"main_numbers", draw["PrimaryNumbers"]},
                                       {"secondary_numbers", draw["SecondaryNumbers"]}});
}

std::vector<std::int64_t> stored_draw_numbers() {
    std::vector<std::int64_t> numbers;
    for (const auto& draw : load_game_draw_records(current_workspace(), "Powerball").draws)
        numbers.push_back(draw.draw_number.value_or(0));
    return numbers;
}

// Imports of overlapping files, backfills and latest results written with their catch-up,
// eight processes at once: the place of every new row is decided under the lock, so the
// workbook stays in strict draw order with each draw once.
TEST_F(ConcurrentWriters, ImportsBackfillsAndPersistsKeepStrictDrawOrder) {
    test::FakeClock clock{std::chrono::sys_days{std::chrono::year{2027} / 9 / 1}};
    fs::path workbook = workspace.root() / "data" / "Powerball.xlsx";
    fs::create_directories(workbook.parent_path());
    fs::copy_file(fs::path(BV_BIN_DIR) / "data" / "Powerball.xlsx", workbook);
    constexpr std::int64_t LAST = 1629;
    DrawRangeService service;
    OfficialSources sources;
    // What each writer has stored once it is done: its import file's draws, or every draw up
    // to the one it backfills or persists. Nothing stored is ever lost to a later writer.
    auto reach_of = [](int round, int i) -> std::int64_t {
        return 1595 + (round * WRITERS + i) * 37 % (LAST - 1594);
    };
    auto import_rows = [](int round, int i) {
        std::vector<SourceRow> rows;
        for (std::int64_t n = 1590 + (i + round) % 3; n <= LAST; n += 3) {
            const LatestResult draw = latest_result_of(n);
            rows.push_back(
                {static_cast<std::size_t>(n),
                 DrawRecord{n, draw.draw_date.substr(0, 10), draw.main_numbers, draw.secondary_numbers}, ""});
        }
        return rows;
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(
            run_writers(WRITERS,
                        [&](int i) {
                            bool done = false;
                            if (i % 3 == 0) {
                                const auto summary =
                                    merge_rows_into_workbook(workbook, "Powerball", import_rows(round, i));
                                done = summary.rejected.empty() && summary.conflicts.empty();
                            } else if (i % 3 == 1) {
                                done = !run_backfill(current_workspace(),
                                                     {"Powerball", {}, reach_of(round, i)}, sources, service)
                                            .failure;
                            } else {
                                done = catch_up_to_latest_result(current_workspace(), "Powerball",
                                                                 latest_result_of(reach_of(round, i)),
                                                                 sources, service)
                                           .note.empty();
                            }
                            if (!done)
                                throw std::runtime_error("the write did not complete");
                        }),
            0);
        const auto numbers = stored_draw_numbers();
        for (std::size_t k = 1; k < numbers.size(); ++k)
            ASSERT_LT(numbers[k - 1], numbers[k]) << "round " << round << ", row " << k;
        const std::set<std::int64_t> stored(numbers.begin(), numbers.end());
        for (int i = 0; i < WRITERS; ++i) {
            if (i % 3 == 0) {
                for (const auto& row : import_rows(round, i))
                    ASSERT_TRUE(stored.count(*row.draw.draw_number)) << "round " << round << ", writer " << i;
            } else {
                for (std::int64_t n = 1590; n <= reach_of(round, i); ++n)
                    ASSERT_TRUE(stored.count(n)) << "draw " << n << ", round " << round << ", writer " << i;
            }
        }
    }
    run_backfill(current_workspace(), {"Powerball", {}, LAST}, sources, service);
    const auto numbers = stored_draw_numbers();
    ASSERT_EQ(numbers.size(), 446u + static_cast<std::size_t>(LAST - 1589));
    for (std::size_t k = 1; k < numbers.size(); ++k)
        ASSERT_EQ(numbers[k], numbers[k - 1] + 1) << "row " << k;
}

}  // namespace
}  // namespace bv
