// The everyday writes on a workspace with a long history: a vault of 100,000 checks (moved
// into its database as an earlier version's document would be) and
// a run log of 100,000 runs. Each operation runs in a child process of its own, so its
// wall time and peak resident memory (counter peak_MiB) are its own; the workspace is
// built once, also in a child, so the measuring process stays small.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/json_document.h"
#include "engine/autonomous.h"
#include "history/workbook_sync.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int SAVED_LINES = 200;
constexpr int CHECKED_DRAWS = 500;  // 200 lines x 500 draws = 100,000 checks
constexpr int LOGGED_RUNS = 100000;
constexpr long long FIRST_DRAW = 1000;

struct Measure {
    double seconds = 0;
    double peak_mib = 0;
};

Measure in_child(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

bv::LatestResult latest(long long draw_number) {
    bv::LatestResult result;
    result.draw_number.number = draw_number;
    result.draw_date = "2031-05-08";
    result.main_numbers = {static_cast<int>(1 + draw_number % 28), 30, 31, 32, 33, 34, 35};
    result.secondary_numbers = {7};
    return result;
}

const fs::path& workspace() {
    static const fs::path root = [] {
        fs::path folder = fs::temp_directory_path() / ("bv-bench-workspace-" + std::to_string(::getpid()));
        fs::create_directories(folder / "data");
        in_child([&] {
            fs::path vault = folder / "line_vault.json";
            std::vector<bv::RunResult> lines(SAVED_LINES);
            for (int i = 0; i < SAVED_LINES; ++i)
                lines[static_cast<std::size_t>(i)].numbers = {1 + i % 29, 2 + i % 28, 3, 4, 5, 6, 7};
            auto saved = bv::add_saved_lines("Powerball", lines, vault, "Bench");
            // One real check as the template of the others, so every record has its real shape.
            bv::track_latest_result("Powerball", latest(FIRST_DRAW), vault);
            bv::export_vault_document(vault, folder / "exported.json");
            bv::Json document = bv::read_json_document(folder / "exported.json").value();
            fs::remove(folder / "exported.json");
            const bv::Json sample = document["tracked_results"].at(0);
            document["tracked_results"] = bv::Json::array();
            for (int d = 0; d < CHECKED_DRAWS; ++d) {
                for (const auto& line : saved) {
                    bv::Json check = sample;
                    check["saved_line_id"] = line.id;
                    check["draw_number"] = FIRST_DRAW + d;
                    document["tracked_results"].push_back(std::move(check));
                }
            }
            bv::write_file_atomic(vault, bv::dump_json_document(document));
            bv::migrate_vault_document(vault);
            bv::Json log = bv::Json::array();
            for (int r = 0; r < LOGGED_RUNS; ++r)
                log.push_back(bv::Json{{"time", "2031-05-08 10:00:00"},
                                       {"game", "Powerball"},
                                       {"lines", {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}}}});
            bv::write_file_atomic(folder / "auto_history.json", bv::dump_json_document(log));
        });
        fs::copy_file(fs::path(BV_SEED_DIR) / "Powerball.xlsx", folder / "data" / "Powerball.xlsx");
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("bv-bench-workspace-" + std::to_string(::getpid())));
        });
        return folder;
    }();
    return root;
}

void report(benchmark::State& state, const std::function<void()>& work) {
    const fs::path& root = workspace();
    bv::set_executable_dir_for_tests(root);
    double peak = 0;
    for (auto _ : state) {
        Measure measure = in_child(work);
        state.SetIterationTime(measure.seconds);
        peak = std::max(peak, measure.peak_mib);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["vault_MiB"] =
        static_cast<double>(fs::file_size(bv::vault_database_path(root / "line_vault.json"))) / (1 << 20);
    state.counters["log_MiB"] = static_cast<double>(fs::file_size(root / "auto_history.json")) / (1 << 20);
}

// `vault`: the snapshot the vault verb and window show.
void BM_VaultSnapshot(benchmark::State& state) {
    report(state, [] {
        benchmark::DoNotOptimize(bv::get_game_snapshot("Powerball", workspace() / "line_vault.json"));
    });
}
BENCHMARK(BM_VaultSnapshot)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// `generate --save-to-vault`: one saved run, in the run log and in the vault.
void BM_SaveOneRun(benchmark::State& state) {
    report(state, [] {
        bv::save_run(bv::Workspace{workspace()}, "Powerball", {{1, 2, 3, 4, 5, 6, 7}});
        bv::RunResult line;
        line.numbers = {1, 2, 3, 4, 5, 6, 7};
        bv::add_saved_lines("Powerball", {line}, workspace() / "line_vault.json");
    });
}
BENCHMARK(BM_SaveOneRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The run log's part of one saved run alone.
void BM_LogOneRun(benchmark::State& state) {
    report(state, [] { bv::save_run(bv::Workspace{workspace()}, "Powerball", {{1, 2, 3, 4, 5, 6, 7}}); });
}
BENCHMARK(BM_LogOneRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// `official --persist`: one tracking step of the vault and one appended workbook row.
void BM_PersistOneDraw(benchmark::State& state) {
    static long long next_draw = FIRST_DRAW + CHECKED_DRAWS;
    report(state, [draw = next_draw++] {
        bv::track_latest_result("Powerball", latest(draw), workspace() / "line_vault.json");
        bv::append_latest_result_to_workbook(workspace() / "data" / "Powerball.xlsx", latest(draw));
    });
}
BENCHMARK(BM_PersistOneDraw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
