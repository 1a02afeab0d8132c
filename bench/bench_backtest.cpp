// The backtest at its target size: 1,000 Saturday Lotto draws of the shipped history,
// each with 20 prediction lines and 20 System 8 games and as many control entries, on
// one thread. The label sets the time per backtest against the 5 s target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "history/game_history.h"
#include "workflows/backtest.h"

namespace {

constexpr double TARGET_SECONDS = 5.0;

void BM_BacktestThousandDraws(benchmark::State& state) {
    const auto history =
        bv::load_game_draw_records(std::filesystem::path(BV_SEED_DIR) / "Saturday.xlsx", "Saturday Lotto")
            .draws;
    bv::BacktestOptions options;
    options.game = "Saturday Lotto";
    options.draws = 1000;
    options.lines = 20;
    options.systems = 20;
    options.system_size = 8;
    options.seed = 2027;
    double seconds = 0;
    std::size_t draws = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto report = bv::run_backtest(history, bv::Learning{}, options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draws = report.draws;
        benchmark::DoNotOptimize(report);
    }
    const double each = seconds / static_cast<double>(state.iterations());
    char label[128];
    std::snprintf(label, sizeof label, "%zu draws in %.2f s, target under %.0f s: %s", draws, each,
                  TARGET_SECONDS, each < TARGET_SECONDS && draws == 1000 ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_BacktestThousandDraws)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
