#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/json_document.h"
#include "official/official_site.h"
#include "support/cli_sandbox.h"
#include "support/temp_dir.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_export.h"

// Kills ballvane-cli with SIGKILL at random moments of each kind of write and checks,
// after every kill and the next start, that each document is its old or its new
// version, valid, holding every entry of the completed writes, with no temporary file
// left. BV_CRASH_KILLS sets the kills per writer (a short run by default).
namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;

int kills_per_writer() {
    const char* text = std::getenv("BV_CRASH_KILLS");
    return text ? std::max(1, std::atoi(text)) : 12;
}

struct Outcome {
    bool completed = false;  // the process ended by itself, successfully
    bool killed = false;
};

struct Tally {
    int runs = 0;
    int kills = 0;
    int corruptions = 0;
    int losses = 0;
    int leftovers = 0;
    int mid_write = 0;  // kills that left a temporary or a staged restore behind
};

class CrashConsistency : public ::testing::Test {
protected:
    test::CliSandbox sandbox{{"data"}};
    test::OfficialSite site;
    std::mt19937 random{20261221};
    std::vector<std::string> environment;
    // Every other run is killed the moment a write shows (a temporary file or a staged
    // restore appears), so kills land inside the short write windows too.
    bool kill_on_write = false;
    fs::path also_watch;

    CrashConsistency() {
        site.serve_powerball_pages();
        environment = {"BALLVANE_DATA_DIR=" + sandbox.user_dir().string(),
                       "BALLVANE_SITE_URL=" + site.server.url(),
                       "BALLVANE_RESULTS_API_URL=" + site.server.url(),
                       "BALLVANE_HTTP_TIMEOUT_MS=4000",
                       "TZ=Australia/Sydney",
                       "PATH=/usr/bin:/bin"};
        if (const char* options = std::getenv("ASAN_OPTIONS"))
            environment.push_back(std::string("ASAN_OPTIONS=") + options);
    }

    fs::path root() const { return sandbox.app(); }

    // Starts the command and kills it after `delay` unless it ended before.
    Outcome run(const std::vector<std::string>& args, std::chrono::microseconds delay,
                const std::string& stdin_text = {}) {
        // Everything the child needs is built before the fork: the server's threads may
        // hold the allocator's lock at that moment.
        std::string program = (sandbox.app() / "ballvane-cli").string();
        std::vector<std::string> words = args;
        std::vector<char*> argv{program.data()};
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        int input[2];
        if (::pipe(input) != 0)
            return {};
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(input[0], 0);
            ::close(input[1]);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        if (!stdin_text.empty())
            (void)!::write(input[1], stdin_text.data(), stdin_text.size());
        ::close(input[1]);
        auto deadline = std::chrono::steady_clock::now() + delay;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return {WIFEXITED(status) && WEXITSTATUS(status) == 0, false};
            if (kill_on_write && writing())
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        bool killed = WIFSIGNALED(status);
        return {!killed && WIFEXITED(status) && WEXITSTATUS(status) == 0, killed};
    }

    // How long an uninterrupted run takes, to spread the kills over it.
    std::chrono::microseconds duration_of(const std::vector<std::string>& args,
                                          const std::string& stdin_text = {}) {
        auto start = std::chrono::steady_clock::now();
        Outcome outcome = run(args, std::chrono::seconds(120), stdin_text);
        EXPECT_TRUE(outcome.completed);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    // The writes come at the end of a run, so most kills land in its later part.
    std::chrono::microseconds random_delay(std::chrono::microseconds span) {
        std::uniform_int_distribution<long long> pick(span.count() * 3 / 10, span.count() * 11 / 10);
        return std::chrono::microseconds(pick(random));
    }

    static int unfinished_writes_in(const fs::path& folder) {
        int found = 0;
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
             entry.increment(error)) {
            std::string name = entry->path().filename().string();
            found += name.find(".tmp-") != std::string::npos || name == ".restore-staging" ||
                     name == ".restore-journal.json";
        }
        return found;
    }

    int unfinished_writes() {
        return unfinished_writes_in(root()) + (also_watch.empty() ? 0 : unfinished_writes_in(also_watch));
    }

    bool writing() { return unfinished_writes() > 0; }

    // The next start tidies up; then no temporary of ours may remain anywhere.
    int leftovers(Tally& tally, bool killed) {
        tally.mid_write += killed && writing();
        run({"vault", "--game", "Powerball"}, std::chrono::seconds(120));
        return unfinished_writes();
    }

    void report(const char* writer, const Tally& tally) {
        std::cout << "[crash] " << writer << ": runs " << tally.runs << ", kills " << tally.kills << " ("
                  << tally.mid_write << " mid-write), corruptions " << tally.corruptions << ", losses "
                  << tally.losses << ", leftovers " << tally.leftovers << std::endl;
        EXPECT_EQ(tally.corruptions, 0) << writer;
        EXPECT_EQ(tally.losses, 0) << writer;
        EXPECT_EQ(tally.leftovers, 0) << writer;
        EXPECT_GT(tally.kills, 0) << writer << ": no run was interrupted";
    }

    // Entries of a JSON list document: -1 when the file is not valid JSON of that shape.
    long long list_size(const fs::path& path, const char* key) {
        if (!fs::exists(path))
            return 0;
        auto document = parse_json_text(read_text_file(path));
        if (!document)
            return -1;
        const Json* list = key ? (document->contains(key) ? &(*document)[key] : nullptr) : &*document;
        return list && list->is_array() ? static_cast<long long>(list->size()) : -1;
    }

    // Saved lines of the vault: -1 when its database fails SQLite's integrity check.
    long long vault_lines() {
        const fs::path database = root() / "line_vault.sqlite3";
        if (!fs::exists(database))
            return list_size(root() / "line_vault.json", "saved_lines");
        SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
        if (connection.query_text("PRAGMA integrity_check") != "ok")
            return -1;
        return connection.query_integer("SELECT count(*) FROM saved_lines");
    }

    template <class Count>
    void kill_repeatedly(const char* writer, const std::vector<std::string>& args, Count count,
                         long long step, const std::function<void(int)>& before = {},
                         const std::string& stdin_text = {}) {
        Tally tally;
        if (before)
            before(-1);
        auto span = duration_of(args, stdin_text);
        long long expected = count();
        for (int i = 0; i < kills_per_writer(); ++i) {
            if (before)
                before(i);
            kill_on_write = i % 2 == 1;
            Outcome outcome = run(args, random_delay(span), stdin_text);
            kill_on_write = false;
            ++tally.runs;
            tally.kills += outcome.killed;
            long long now = count();
            if (now < 0) {
                ++tally.corruptions;
            } else if (now != expected && now != expected + step) {
                ++tally.losses;
            } else if (outcome.completed && now != expected + step) {
                ++tally.losses;
            }
            if (now >= 0)
                expected = now;
            tally.leftovers += leftovers(tally, outcome.killed);
        }
        report(writer, tally);
    }
};

TEST_F(CrashConsistency, VaultSaveAndRunLog) {
    fs::path log = root() / "auto_history.json";
    kill_repeatedly(
        "vault save",
        {"generate", "--game", "Saturday Lotto", "--lines", "2", "--systems", "0", "--save-to-vault"},
        [&] { return vault_lines(); }, 2);
    kill_repeatedly(
        "run log", {"generate", "--game", "Saturday Lotto", "--lines", "2", "--systems", "0"},
        [&] { return list_size(log, nullptr); }, 1);
}

// A vault as earlier versions kept it: `lines` Powerball lines with `checks` checks each.
std::string vault_document(int lines, int checks) {
    Json document = {{"saved_lines", Json::array()}, {"tracked_results", Json::array()}};
    for (int line = 0; line < lines; ++line) {
        const std::string id = "line" + std::to_string(100000000 + line);
        document["saved_lines"].push_back({{"id", id},
                                           {"game", "Powerball"},
                                           {"name", "Line " + std::to_string(line)},
                                           {"numbers", {1, 2, 3, 4, 5, 6, 7}},
                                           {"bonus_numbers", {9}},
                                           {"created_at", "2026-01-01T10:00:00"}});
        for (int draw = 0; draw < checks; ++draw) {
            document["tracked_results"].push_back({{"saved_line_id", id},
                                                   {"game", "Powerball"},
                                                   {"draw_number", 1500 + draw},
                                                   {"checked_at", "2026-02-01T10:00:00"},
                                                   {"saved_numbers", {1, 2, 3, 4, 5, 6, 7}},
                                                   {"main_hits", draw % 5},
                                                   {"match_label", "x"}});
        }
    }
    return dump_json_document(document);
}

TEST_F(CrashConsistency, VaultMigration) {
    constexpr int LINES = 100;
    const std::string document = vault_document(LINES, 40);
    const fs::path json = root() / "line_vault.json";
    const fs::path migrated = root() / "line_vault.json.migrated";
    auto start_over = [&] {
        for (const char* name : {"line_vault.sqlite3", "line_vault.sqlite3-wal", "line_vault.sqlite3-shm",
                                 "line_vault.json.migrated"})
            fs::remove(root() / name);
        test::write_text_file(json, document);
    };
    start_over();
    auto span = duration_of({"vault", "--game", "Powerball"});
    Tally tally;
    for (int i = 0; i < kills_per_writer(); ++i) {
        start_over();
        kill_on_write = i % 2 == 1;
        Outcome outcome = run({"vault", "--game", "Powerball"}, random_delay(span));
        kill_on_write = false;
        ++tally.runs;
        tally.kills += outcome.killed;
        // Either the document is untouched and no database is there, or the database is
        // whole and the document lies beside it, in its place or kept as migrated.
        const bool in_place = fs::exists(json) && read_text_file(json) == document;
        if (fs::exists(root() / "line_vault.sqlite3")) {
            long long lines = vault_lines();
            tally.corruptions += lines < 0;
            tally.losses += lines >= 0 && lines != LINES;
            tally.losses += !in_place && !(fs::exists(migrated) && read_text_file(migrated) == document);
        } else {
            tally.losses += !in_place || outcome.completed;
        }
        tally.leftovers += leftovers(tally, outcome.killed);
        // The next start migrates what a kill interrupted.
        tally.losses += vault_lines() != LINES || fs::exists(json);
    }
    report("vault migration", tally);
}

TEST_F(CrashConsistency, AccountAdd) {
    fs::path store = root() / "account_access.json";
    int serial = 0;
    std::vector<std::string> args;
    auto count = [&] { return list_size(store, "accounts"); };
    Tally tally;
    auto add = [&](std::chrono::microseconds delay) {
        ++serial;
        std::string n = std::to_string(serial);
        return run({"accounts", "add", "--name", "Player " + n, "--email", "p" + n + "@example.com"}, delay,
                   "long-enough-password-" + n + "\n");
    };
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(add(std::chrono::seconds(120)).completed);
    auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    long long expected = count();
    for (int i = 0; i < kills_per_writer(); ++i) {
        kill_on_write = i % 2 == 1;
        Outcome outcome = add(random_delay(span));
        kill_on_write = false;
        ++tally.runs;
        tally.kills += outcome.killed;
        long long now = count();
        tally.corruptions += now < 0;
        tally.losses +=
            now >= 0 && (now < expected || now > expected + 1 || (outcome.completed && now != expected + 1));
        expected = std::max(expected, now);
        tally.leftovers += leftovers(tally, outcome.killed);
    }
    report("account add", tally);
}

// The whole number a Python snippet prints for `path` (its sys.argv[1]); -1 when it fails.
long long python_count(const char* snippet, const fs::path& path) {
    std::string command =
        std::string(BV_PYTHON3) + " -c '" + snippet + "' '" + path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[64] = {};
    bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    int status = ::pclose(pipe);
    return read && status == 0 ? std::atoll(buffer) : -1;
}

// Sheet rows as openpyxl counts them; -1 when it cannot load the workbook.
long long openpyxl_rows(const fs::path& workbook) {
    return python_count(
        "import sys, openpyxl; wb = openpyxl.load_workbook(sys.argv[1]); "
        "print(sum(ws.max_row for ws in wb.worksheets))",
        workbook);
}

TEST_F(CrashConsistency, WorkbookAppend) {
    // Set for Life draws daily, so every run has a plausible, already drawn next draw to add.
    fs::path workbook = root() / "data" / "SetForLife.xlsx";
    const long long shipped_rows = openpyxl_rows(workbook);
    // The draw after the workbook's last (4103 of 30 Oct 2026), whatever the killed runs left.
    auto serve_next_draw = [&](int) {
        const long long draw = 4103 + (openpyxl_rows(workbook) - shipped_rows) + 1;
        int year = 0, month = 0, day = 0;
        civil_from_days(days_from_civil(2026, 10, 30) + (draw - 4103), year, month, day);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00", year, month, day);
        site.server.answer(
            "POST", test::API_PATH,
            test::json_answer(
                R"({"Success": true, "DrawResults": [{"DrawNumber": )" + std::to_string(draw) +
                R"(, "DrawDate": ")" + date +
                R"(", "PrimaryNumbers": [2, 4, 6, 8, 10, 12, 14], "SecondaryNumbers": [20, 21]}]})"));
    };
    kill_repeatedly(
        "workbook append", {"official", "--game", "Set for Life", "--persist"},
        [&] { return openpyxl_rows(workbook); }, 1, serve_next_draw);
}

// Every file a backup holds (the documents and everything under data), by path, with its
// content; lock files are bookkeeping, not state.
// The vault as its document, after what SQLite's integrity check says of its database.
std::string vault_state(const fs::path& root) {
    const fs::path database = root / "line_vault.sqlite3";
    std::string integrity = "no database";
    if (fs::exists(database)) {
        SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
        integrity = connection.query_text("PRAGMA integrity_check");
    }
    const fs::path exported = root.parent_path() / "vault-state.json";
    export_vault_document(root / "line_vault.json", exported);
    return integrity + "\n" + read_text_file(exported);
}

std::map<std::string, std::string> workspace_state(const fs::path& root) {
    std::map<std::string, std::string> state;
    for (const char* name : {"account_access.json", "learning.json", "auto_history.json"}) {
        if (fs::exists(root / name))
            state[name] = read_text_file(root / name);
    }
    state["line_vault.json"] = vault_state(root);
    for (const auto& entry : fs::recursive_directory_iterator(root / "data")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !(name.front() == '.' && name.size() > 5 && name.ends_with(".lock")))
            state[entry.path().lexically_relative(root).generic_string()] = read_text_file(entry.path());
    }
    return state;
}

// A zip archive as Python's zipfile sees it: its member count, -1 when damaged.
long long zip_members(const fs::path& archive) {
    if (!fs::exists(archive))
        return 0;
    return python_count(
        "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "assert z.testzip() is None; print(len(z.namelist()))",
        archive);
}

TEST_F(CrashConsistency, BackupAndRestore) {
    ASSERT_TRUE(run({"generate", "--game", "Saturday Lotto", "--save-to-vault"}, std::chrono::seconds(120))
                    .completed);
    test::TempDir out;
    fs::path archive = out / "workspace.zip";
    Tally backup;
    auto span = duration_of({"backup", "--output", archive.string()});
    fs::remove(archive);
    for (int i = 0; i < kills_per_writer(); ++i) {
        also_watch = out.path();
        kill_on_write = i % 2 == 1;
        Outcome outcome = run({"backup", "--output", archive.string()}, random_delay(span));
        kill_on_write = false;
        ++backup.runs;
        backup.kills += outcome.killed;
        long long members = zip_members(archive);
        backup.corruptions += members < 0;
        backup.losses += outcome.completed && members <= 0;
        backup.leftovers += leftovers(backup, outcome.killed);
        fs::remove(archive);
    }
    report("backup", backup);

    // Two workspace states of the same files that differ in the vault and the run log (a
    // restore only adds and replaces files); after any kill and the next start the
    // workspace is wholly one of them, every file of it.
    ASSERT_TRUE(run({"backup", "--output", (out / "a.zip").string()}, std::chrono::seconds(120)).completed);
    const auto state_a = workspace_state(root());
    ASSERT_TRUE(run({"generate", "--game", "Saturday Lotto", "--save-to-vault"}, std::chrono::seconds(120))
                    .completed);
    ASSERT_TRUE(run({"backup", "--output", (out / "b.zip").string()}, std::chrono::seconds(120)).completed);
    const auto state_b = workspace_state(root());
    ASSERT_EQ(state_a.size(), state_b.size());
    ASSERT_NE(state_a.at("line_vault.json"), state_b.at("line_vault.json"));
    ASSERT_NE(state_a.at("auto_history.json"), state_b.at("auto_history.json"));
    also_watch.clear();
    Tally restore;
    std::string current = "b";
    auto restore_span = duration_of({"restore", (out / "a.zip").string(), "--yes"});
    current = "a";
    for (int i = 0; i < kills_per_writer(); ++i) {
        std::string next = current == "a" ? "b" : "a";
        // A span measured on a busy moment may outlast every later restore: the kills on a
        // write keep some runs interrupted whatever the machine's load.
        kill_on_write = i % 2 == 1;
        Outcome outcome =
            run({"restore", (out / (next + ".zip")).string(), "--yes"}, random_delay(restore_span));
        kill_on_write = false;
        ++restore.runs;
        restore.kills += outcome.killed;
        restore.leftovers +=
            leftovers(restore, outcome.killed);  // the next start finishes or drops the restore
        const auto now = workspace_state(root());
        std::string state = now == state_a ? "a" : now == state_b ? "b" : "?";
        restore.corruptions += state == "?";
        restore.losses += outcome.completed && state != next;
        if (state != "?")
            current = state;
    }
    report("restore", restore);
}

}  // namespace
}  // namespace bv
