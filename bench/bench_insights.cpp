// The insight steps of the largest run: 20 prediction lines and 20 System 18 games
// over a 10,000-draw history, then all six chart figures of the new context.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/game_rules.h"
#include "engine/scoring.h"
#include "insights/analytics.h"
#include "workflows/run_insights.h"

namespace {

bv::Numbers random_line(std::mt19937& generator, int size, int range) {
    bv::Numbers pool;
    for (int n = 1; n <= range; ++n)
        pool.push_back(n);
    std::shuffle(pool.begin(), pool.end(), generator);
    bv::Numbers line(pool.begin(), pool.begin() + size);
    std::sort(line.begin(), line.end());
    return line;
}

bv::RunInputs large_history(std::mt19937& generator) {
    bv::RunInputs inputs;
    inputs.rules = bv::game_rules("Saturday Lotto");
    for (int i = 0; i < 10000; ++i) {
        inputs.draws.push_back(random_line(generator, inputs.rules.main, inputs.rules.range));
        inputs.history_numbers.insert(inputs.history_numbers.end(), inputs.draws.back().begin(),
                                      inputs.draws.back().end());
    }
    std::tie(inputs.hot, inputs.cold) = bv::get_hot_cold(inputs.history_numbers);
    inputs.overdue = bv::get_overdue_numbers(inputs.draws, inputs.rules.range);
    inputs.latest_numbers = inputs.draws.back();
    return inputs;
}

bv::ReportCard result_card(bv::RunResult result) {
    bv::ReportCard card;
    card.result = std::move(result);
    return card;
}

bv::RunReport largest_run(std::mt19937& generator, const bv::RunInputs& in) {
    bv::RunReport report;
    report.game = "Saturday Lotto";
    bv::ReportSection lines{"Predictions", "numbers.png", {}};
    bv::ReportSection systems{"System Games", "star.png", {}};
    for (int i = 1; i <= 20; ++i) {
        bv::Numbers line = random_line(generator, in.rules.main, in.rules.range);
        int score = bv::score_line(line, in.hot, in.cold, in.rules.range);
        lines.cards.push_back(
            result_card({"Game " + std::to_string(i), "Game", line, "Supp", {1, 2}, score}));
        bv::Numbers system = random_line(generator, 18, in.rules.range);
        score = bv::score_line(system, in.hot, in.cold, in.rules.range);
        systems.cards.push_back(
            result_card({"System 18 Game " + std::to_string(i), "System Game", system, "", {}, score}));
    }
    report.sections = {lines, systems};
    return report;
}

void BM_RunInsightsAndSixFigures(benchmark::State& state) {
    std::mt19937 generator(7);
    const bv::RunInputs inputs = large_history(generator);
    const bv::RunReport run = largest_run(generator, inputs);
    for (auto _ : state) {
        bv::RunReport report = run;
        bv::add_run_insights(report, inputs);
        for (auto tab : bv::CHART_TABS) {
            benchmark::DoNotOptimize(bv::build_analytics_figure(tab, *report.analytics_context));
        }
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_RunInsightsAndSixFigures)->Unit(benchmark::kMillisecond);

}  // namespace
