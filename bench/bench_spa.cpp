// ns per spa_calculate call over a fixed, varied set of records (spa_sample_inputs.h), for
// SPA_ZA and SPA_ALL, side by side with the textbook evaluation of the same records: the
// published procedure with every earth periodic term through its own libm cosine and every
// nutation term through its own sine and cosine (calculate_textbook, NREL's own figures). After
// the runs a summary gives ns per call and the speed-up of each figure against its textbook
// baseline.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "spa.h"
#include "spa_engine.h"
#include "spa_sample_inputs.h"

namespace {

template <int (*calculate)(spa_data *)>
void run_over_samples(benchmark::State &state, int function) {
    std::vector<spa_data> records = qorv::libspa::testing::sample_inputs(function);
    std::size_t next = 0;
    for (auto _ : state) {
        spa_data &spa = records[next];
        benchmark::DoNotOptimize(calculate(&spa));
        benchmark::ClobberMemory();
        next = next + 1 == records.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void spa_calculate_za(benchmark::State &state) { run_over_samples<spa_calculate>(state, SPA_ZA); }
void textbook_za(benchmark::State &state) {
    run_over_samples<qorv::libspa::calculate_textbook>(state, SPA_ZA);
}
void spa_calculate_all(benchmark::State &state) {
    run_over_samples<spa_calculate>(state, SPA_ALL);
}
void textbook_all(benchmark::State &state) {
    run_over_samples<qorv::libspa::calculate_textbook>(state, SPA_ALL);
}

BENCHMARK(textbook_za);
BENCHMARK(spa_calculate_za);
BENCHMARK(textbook_all);
BENCHMARK(spa_calculate_all);

// Console output as usual (colours only on a terminal), and the ns per call of every run
// kept for the summary.
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    summary_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                ns_per_call[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }
    std::map<std::string, double> ns_per_call;
};

void print_summary(const std::map<std::string, double> &ns) {
    std::printf("\nsummary (ns per call; speed-up = textbook / spa_calculate):\n");
    for (const char *selector : {"za", "all"}) {
        const auto fast = ns.find(std::string("spa_calculate_") + selector);
        const auto textbook = ns.find(std::string("textbook_") + selector);
        if (fast == ns.end() || textbook == ns.end()) {
            continue;
        }
        std::printf("  %-7s spa_calculate %9.1f ns   textbook %9.1f ns   speed-up %5.2fx\n",
                    selector[0] == 'z' ? "SPA_ZA" : "SPA_ALL", fast->second, textbook->second,
                    textbook->second / fast->second);
    }
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_summary(reporter.ns_per_call);
    return 0;
}
