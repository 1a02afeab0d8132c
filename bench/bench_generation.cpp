// The computing half of a generation run at its largest: 20 prediction lines
// (400 candidates) and 20 System 18 games, over a 2,000-draw history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "common/app_paths.h"
#include "common/random.h"
#include "engine/ai_engine.h"
#include "engine/game_rules.h"
#include "engine/scoring.h"
#include "workflows/generation_run.h"

namespace {

namespace fs = std::filesystem;

// The workspace lives in a temporary folder: the run reads no workbook there (the
// fallback history) and its run log grows only there.
struct BenchWorkspace {
    BenchWorkspace() {
        root = fs::temp_directory_path() / ("bv-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        bv::set_executable_dir_for_tests(root);
    }
    ~BenchWorkspace() {
        bv::set_executable_dir_for_tests({});
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

bv::Draws long_history(const bv::GameRules& rules, int draw_count) {
    bv::Draws draws;
    for (int i = 0; i < draw_count; ++i) {
        bv::Numbers draw;
        for (int k = 0; k < rules.main; ++k)
            draw.push_back((i * 7 + k * 5) % rules.range + 1);
        draws.push_back(draw);
    }
    return draws;
}

// Steps 6 to 8 from an already loaded history: hot, cold, overdue, lines with their
// bonus numbers, and system games.
void BM_RunComputation(benchmark::State& state) {
    BenchWorkspace workspace;
    const auto& rules = bv::game_rules("Saturday Lotto");
    const bv::Draws draws = long_history(rules, 2000);
    bv::Numbers history;
    for (const auto& draw : draws)
        history.insert(history.end(), draw.begin(), draw.end());
    for (auto _ : state) {
        const auto [hot, cold] = bv::get_hot_cold(history);
        const auto overdue = bv::get_overdue_numbers(draws, rules.range);
        const auto lines = bv::optimize_predictions(history, overdue, rules, hot, cold, 20, bv::Learning{});
        for (const auto& line : lines)
            benchmark::DoNotOptimize(bv::generate_bonus_numbers(line.line, rules));
        for (int i = 0; i < 20; ++i) {
            auto numbers = bv::generate_system_numbers(history, overdue, 18, rules.range);
            benchmark::DoNotOptimize(bv::score_line(numbers, hot, cold, rules.range));
        }
    }
}
BENCHMARK(BM_RunComputation)->Unit(benchmark::kMicrosecond);

// compute_generation_run as the window calls it: validation, the history lookup
// (the fallback here, no workbook), and the report's sections, without the run log.
void BM_ComputeGenerationRun(benchmark::State& state) {
    BenchWorkspace workspace;
    bv::GenerationChoices choices;
    choices.line_count = 20;
    choices.system_size = 18;
    choices.system_count = 20;
    for (auto _ : state)
        benchmark::DoNotOptimize(bv::compute_generation_run(bv::Workspace{workspace.root}, choices));
}
BENCHMARK(BM_ComputeGenerationRun)->Unit(benchmark::kMicrosecond);

// The whole computing half including the atomic append to a run log of 100 entries.
void BM_PerformGenerationRun(benchmark::State& state) {
    BenchWorkspace workspace;
    bv::GenerationChoices choices;
    choices.line_count = 20;
    choices.system_size = 18;
    choices.system_count = 20;
    for (int i = 0; i < 100; ++i)
        bv::perform_generation_run(bv::Workspace{workspace.root}, choices);
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(workspace.root / "auto_history.json", workspace.root / "keep.json",
                      fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(bv::perform_generation_run(bv::Workspace{workspace.root}, choices));
        state.PauseTiming();
        fs::rename(workspace.root / "keep.json", workspace.root / "auto_history.json");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PerformGenerationRun)->Unit(benchmark::kMillisecond);

}  // namespace
