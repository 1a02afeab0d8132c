// A System 20 of Oz Lotto (77,520 lines) checked against one draw: counted cell by cell
// against listing and judging every line.
#include <benchmark/benchmark.h>

#include <map>

#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "engine/system_divisions.h"

namespace {

const bv::Numbers SYSTEM = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const bv::Numbers DRAW_MAIN = {1, 2, 3, 4, 5, 30, 31};
const bv::Numbers DRAW_SUPPS = {6, 7, 40};

std::map<int, std::uint64_t> listed(const bv::GameRules& rules) {
    std::map<int, std::uint64_t> won;
    bv::Numbers line;
    auto pick = [&](auto&& self, std::size_t from) -> void {
        if (static_cast<int>(line.size()) == rules.main) {
            const auto hits = bv::line_hits(rules, line, {}, DRAW_MAIN, DRAW_SUPPS);
            if (auto division =
                    bv::division_for("Oz Lotto", std::nullopt, hits.main_hits, hits.supp_hits, false)
                        .division)
                ++won[*division];
            return;
        }
        for (std::size_t i = from; i < SYSTEM.size(); ++i) {
            line.push_back(SYSTEM[i]);
            self(self, i + 1);
            line.pop_back();
        }
    };
    pick(pick, 0);
    return won;
}

void BM_SystemTwentyCounted(benchmark::State& state) {
    for (auto _ : state) {
        auto won = bv::count_system_divisions("Oz Lotto", std::nullopt, SYSTEM, {}, DRAW_MAIN, DRAW_SUPPS);
        benchmark::DoNotOptimize(won);
    }
}
BENCHMARK(BM_SystemTwentyCounted)->Unit(benchmark::kMicrosecond);

void BM_SystemTwentyListed(benchmark::State& state) {
    const bv::GameRules& rules = bv::game_rules("Oz Lotto");
    for (auto _ : state) {
        auto won = listed(rules);
        benchmark::DoNotOptimize(won);
    }
}
BENCHMARK(BM_SystemTwentyListed)->Unit(benchmark::kMillisecond);

}  // namespace
