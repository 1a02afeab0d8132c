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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "maintenance/backup_manager.h"
#include "official/latest_results.h"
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

// A division's winners and prize as an official record gives them: a few winners of a
// large prize at the top, thousands of a small one at the bottom, in whole cents; division 1
// goes unwon in most draws and then reads 0 winners of 0.
bv::Json dividend_entry(int division, int divisions) {
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    const int below_top = division - 1;
    long long winners = std::llround(std::pow(12.0, below_top) * spread(random_source()));
    double prize = std::round(2'000'000.0 / std::pow(9.0, below_top) * spread(random_source()) * 100) / 100;
    if (division == 1 && std::uniform_int_distribution<int>(0, 2)(random_source()) != 0) {
        winners = 0;
        prize = 0;
    }
    if (division == divisions)
        prize = std::max(prize, 10.0);
    return {
        {"Division", division},        {"BlocNumberOfWinners", winners},        {"BlocDividend", prize},
        {"CompanyId", "NSWLotteries"}, {"CompanyNumberOfWinners", winners / 3}, {"CompanyDividend", prize}};
}

// The draw read from the official results payload a real fetch gets, dividends included,
// so each check stores what tracking a real draw stores.
bv::LatestResult draw_of(const std::string& game, long long number) {
    const auto& rules = bv::game_rules(game);
    bv::Numbers main = distinct(rules.main, rules.range);
    bv::Numbers secondary = rules.has_powerball() ? distinct(1, *rules.powerball_range)
                                                  : distinct(rules.supp.value_or(2), rules.range);
    const int divisions = bv::division_rules_for(game, number).division_count();
    bv::Json dividends = bv::Json::array();
    for (int division = 1; division <= divisions; ++division)
        dividends.push_back(dividend_entry(division, divisions));
    bv::Json draw = {{"ProductId", game},
                     {"DrawNumber", number},
                     {"DrawDisplayName", game + " Draw " + std::to_string(number) + ", Saturday"},
                     {"DrawDate", "2031-05-10T00:00:00"},
                     {"PrimaryNumbers", main},
                     {"SecondaryNumbers", secondary},
                     {"Dividends", dividends}};
    const bv::Json payload = {
        {"DrawResults", bv::Json::array({draw})}, {"ErrorInfo", nullptr}, {"Success", true}};
    return bv::extract_latest_result_from_results_payload(payload);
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

std::string size_label(int lines_per_game) {
    return std::to_string(lines_per_game * 5 * DRAWS) + " checks";
}

std::map<std::string, double>& database_mib() {
    static std::map<std::string, double> mib;
    return mib;
}

// The database with its write-ahead log, as it lies on disk after the writes.
double stored_mib(const fs::path& vault) {
    const fs::path database = bv::vault_database_path(vault);
    std::uintmax_t bytes = fs::file_size(database);
    if (fs::path log = database.string() + "-wal"; fs::exists(log))
        bytes += fs::file_size(log);
    return static_cast<double>(bytes) / (1 << 20);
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
    database_mib()[size_label(lines_per_game)] = stored_mib(root / "line_vault.json");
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
    for (const auto& [size, mib] : database_mib())
        std::printf("database of %s: %.1f MiB\n", size.c_str(), mib);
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
