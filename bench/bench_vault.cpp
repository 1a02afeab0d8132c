// The vault after years of use: 1,000,000 checks over 10,000 saved lines (2,000 lines of
// each game, each checked against 100 draws), built by the vault's own functions. Each
// figure is taken in a child process of its own, so its time and peak resident memory are
// its own, and printed at the end with its target.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/game_rules.h"
#include "maintenance/backup_manager.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int DRAWS = 100;
constexpr int BATCH = 20;
constexpr long long FIRST_DRAW = 4000;

struct Measure {
    double milliseconds = 0;
    double peak_mib = 0;
};

// The work's own time, written back by the child, and the child's peak memory.
Measure in_child(const std::function<void()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        std::abort();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        auto start = std::chrono::steady_clock::now();
        work();
        double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (::write(channel[1], &took, sizeof took) != sizeof took)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    Measure measure;
    if (::read(channel[0], &measure.milliseconds, sizeof measure.milliseconds) != sizeof measure.milliseconds)
        std::abort();
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    measure.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return measure;
}

std::mt19937& random_source() {
    static std::mt19937 source(20270103);
    return source;
}

bv::Numbers distinct(int count, int range) {
    std::set<int> picked;
    std::uniform_int_distribution<int> pick(1, range);
    while (static_cast<int>(picked.size()) < count)
        picked.insert(pick(random_source()));
    return {picked.begin(), picked.end()};
}

bv::RunResult random_line(const std::string& game, int index) {
    const auto& rules = bv::game_rules(game);
    bv::RunResult line;
    line.title = "Game " + std::to_string(index + 1);
    line.type = "Game";
    line.numbers = distinct(rules.main, rules.range);
    if (rules.has_powerball()) {
        line.bonus_label = "Powerball";
        line.bonus_numbers = distinct(1, *rules.powerball_range);
    } else {
        line.bonus_label = "Supplementary";
        line.bonus_numbers = distinct(rules.supp.value_or(2), rules.range);
    }
    line.score = 70 + index % 30;
    return line;
}

bv::LatestResult draw_of(const std::string& game, long long number) {
    const auto& rules = bv::game_rules(game);
    bv::Numbers main = distinct(rules.main, rules.range);
    bv::Numbers secondary = rules.has_powerball() ? distinct(1, *rules.powerball_range)
                                                  : distinct(rules.supp.value_or(2), rules.range);
    bv::LatestResult draw;
    draw.draw_number.number = number;
    draw.draw_date = "2031-05-10T00:00:00";
    draw.draw_display_name = game + " Draw " + std::to_string(number) + ", Saturday";
    draw.main_numbers = main;
    draw.secondary_numbers = secondary;
    draw.all_numbers = main;
    draw.all_numbers.insert(draw.all_numbers.end(), secondary.begin(), secondary.end());
    return draw;
}

const char* SCHEDULE = "Draws every Saturday night";

// A vault of `lines_per_game` lines of each game, each line checked against DRAWS draws.
void generate_vault(const fs::path& vault, int lines_per_game) {
    for (auto name : bv::GAME_NAMES) {
        const std::string game(name);
        for (int batch = 0; batch < lines_per_game / BATCH; ++batch) {
            std::vector<bv::RunResult> run;
            for (int i = 0; i < BATCH; ++i)
                run.push_back(random_line(game, i));
            bv::add_saved_lines(game, run, vault, "Week " + std::to_string(batch + 1));
        }
        for (int draw = 0; draw < DRAWS; ++draw)
            bv::track_latest_result(game, draw_of(game, FIRST_DRAW + draw), vault, SCHEDULE, {"Saturday"});
    }
}

struct Sized {
    fs::path root;
    std::int64_t checks = 0;
};

fs::path bench_folder() {
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("bv-bench-vault-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("bv-bench-vault-" + std::to_string(::getpid())));
        });
        return made;
    }();
    return folder;
}

std::map<std::string, double>& generation_seconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// Built once per size, in a child, so the measuring process stays small.
const fs::path& workspace(int lines_per_game) {
    static std::map<int, fs::path> built;
    auto found = built.find(lines_per_game);
    if (found != built.end())
        return found->second;
    fs::path root = bench_folder() / ("vault-" + std::to_string(lines_per_game));
    fs::create_directories(root);
    Measure made = in_child([&] { generate_vault(root / "line_vault.json", lines_per_game); });
    generation_seconds()[std::to_string(lines_per_game * 5 * DRAWS) + " checks"] = made.milliseconds / 1000;
    return built.emplace(lines_per_game, root).first->second;
}

constexpr int MILLION = 2000;   // lines per game: 10,000 lines, 1,000,000 checks
constexpr int HUNDRED_K = 200;  // 1,000 lines, 100,000 checks

struct Figure {
    std::string name;
    std::string unit;
    double target;
    std::vector<double> samples;
};

std::vector<Figure>& figures() {
    static std::vector<Figure> list;
    return list;
}

void record(const std::string& name, const std::string& unit, double target, double value) {
    auto& list = figures();
    auto found = std::find_if(list.begin(), list.end(), [&](const Figure& f) { return f.name == name; });
    if (found == list.end()) {
        list.push_back({name, unit, target, {}});
        found = list.end() - 1;
    }
    found->samples.push_back(value);
}

std::string size_label(int lines_per_game) {
    return std::to_string(lines_per_game * 5 * DRAWS) + " checks";
}

// `work` is given the vault and a number no earlier iteration had.
void measure(benchmark::State& state, const std::string& name, double target_ms, int lines_per_game,
             const std::function<void(const fs::path&, long long)>& work) {
    static long long iteration = 0;
    const fs::path vault = workspace(lines_per_game) / "line_vault.json";
    for (auto _ : state) {
        const long long unique = ++iteration;
        Measure taken = in_child([&] { work(vault, unique); });
        state.SetIterationTime(taken.milliseconds / 1000);
        if (lines_per_game == MILLION)
            record(name, "ms", target_ms, taken.milliseconds);
        record("peak memory, " + size_label(lines_per_game), "MiB", 60, taken.peak_mib);
    }
}

void BM_GameSnapshot(benchmark::State& state) {
    measure(state, "snapshot of a game (2,000 lines, 200,000 checks)", 30, static_cast<int>(state.range(0)),
            [](const fs::path& vault, long long) {
                benchmark::DoNotOptimize(bv::get_game_snapshot("Powerball", vault));
            });
}
BENCHMARK(BM_GameSnapshot)
    ->Arg(HUNDRED_K)
    ->Arg(MILLION)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void BM_TrackNewDraw(benchmark::State& state) {
    const int lines_per_game = static_cast<int>(state.range(0));
    measure(state, "tracking a new draw against 2,000 saved lines", 50, lines_per_game,
            [lines_per_game](const fs::path& vault, long long unique) {
                const auto draw = draw_of("Oz Lotto", FIRST_DRAW + DRAWS + unique);
                auto added = bv::track_latest_result("Oz Lotto", draw, vault, SCHEDULE);
                if (static_cast<int>(added.size()) != lines_per_game)
                    std::abort();
            });
}
BENCHMARK(BM_TrackNewDraw)
    ->Arg(HUNDRED_K)
    ->Arg(MILLION)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void BM_SaveRunOf20(benchmark::State& state) {
    std::vector<bv::RunResult> run;
    for (int i = 0; i < BATCH; ++i)
        run.push_back(random_line("Set for Life", i));
    measure(
        state, "saving a run of 20 lines", 10, static_cast<int>(state.range(0)),
        [&](const fs::path& vault, long long) { bv::add_saved_lines("Set for Life", run, vault, "Bench"); });
}
BENCHMARK(BM_SaveRunOf20)
    ->Arg(HUNDRED_K)
    ->Arg(MILLION)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The document of 100,000 checks an earlier version kept, moved into a new database.
void BM_MigrateDocument(benchmark::State& state) {
    const fs::path source = workspace(HUNDRED_K) / "line_vault.json";
    const fs::path document = bench_folder() / "migration" / "line_vault.json";
    fs::create_directories(document.parent_path());
    const fs::path exported = bench_folder() / "earlier-document.json";
    in_child([&] { bv::export_vault_document(source, exported); });
    for (auto _ : state) {
        for (const auto& entry : fs::directory_iterator(document.parent_path()))
            fs::remove(entry.path());
        fs::copy_file(exported, document);
        Measure taken = in_child([&] {
            int told = 0;
            auto summary =
                bv::migrate_vault_document(document, [&](std::uint64_t, std::uint64_t) { ++told; });
            // The tracking benchmarks may have added their checks to the 100,000.
            if (!summary.migrated || summary.tracked_results < 100000 || told == 0)
                std::abort();
        });
        state.SetIterationTime(taken.milliseconds / 1000);
        record("migration of a 100,000-check document", "ms", 3000, taken.milliseconds);
        record("migration peak memory", "MiB", 60, taken.peak_mib);
    }
    state.counters["document_MiB"] = static_cast<double>(fs::file_size(exported)) / (1 << 20);
}
BENCHMARK(BM_MigrateDocument)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The backup of the million-check workspace: the vault written as its document into the
// archive without ever being held whole.
void BM_BackupOfMillionChecks(benchmark::State& state) {
    const fs::path root = workspace(MILLION);
    const fs::path archive = bench_folder() / "million.zip";
    for (auto _ : state) {
        Measure taken = in_child([&] { bv::create_workspace_backup(archive, root, "bench"); });
        state.SetIterationTime(taken.milliseconds / 1000);
        record("backup export of the million-check vault, peak memory", "MiB", 100, taken.peak_mib);
        state.counters["archive_MiB"] = static_cast<double>(fs::file_size(archive)) / (1 << 20);
        fs::remove(archive);
    }
}
BENCHMARK(BM_BackupOfMillionChecks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print_targets() {
    for (const auto& [size, seconds] : generation_seconds())
        std::printf("generated a vault of %s in %.1f s\n", size.c_str(), seconds);
    bool all_met = true;
    for (const auto& figure : figures()) {
        // Memory must stay under its target every time; times are judged by their median.
        double judged = figure.unit == "MiB" ? *std::max_element(figure.samples.begin(), figure.samples.end())
                                             : median(figure.samples);
        bool met = judged < figure.target;
        all_met = all_met && met;
        std::printf("%-62s median %8.1f %s (min %.1f, max %.1f), target < %.0f %s: %s\n", figure.name.c_str(),
                    median(figure.samples), figure.unit.c_str(),
                    *std::min_element(figure.samples.begin(), figure.samples.end()),
                    *std::max_element(figure.samples.begin(), figure.samples.end()), figure.target,
                    figure.unit.c_str(), met ? "met" : "MISSED");
    }
    std::printf("vault targets: %s\n", all_met ? "all met" : "some MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_targets();
    return 0;
}
