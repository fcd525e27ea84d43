// ns per spa_calculate call over a fixed, varied set of records (spa_sample_inputs.h), for
// SPA_ZA and SPA_ALL.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "spa.h"
#include "spa_sample_inputs.h"

namespace {

void run_over_samples(benchmark::State &state, int function) {
    std::vector<spa_data> records = qorv::libspa::testing::sample_inputs(function);
    std::size_t next = 0;
    for (auto _ : state) {
        spa_data &spa = records[next];
        benchmark::DoNotOptimize(spa_calculate(&spa));
        benchmark::ClobberMemory();
        next = next + 1 == records.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void spa_calculate_za(benchmark::State &state) { run_over_samples(state, SPA_ZA); }
void spa_calculate_all(benchmark::State &state) { run_over_samples(state, SPA_ALL); }

BENCHMARK(spa_calculate_za);
BENCHMARK(spa_calculate_all);

} // namespace

BENCHMARK_MAIN();
