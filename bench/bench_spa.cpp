// ns per spa_calculate call over a fixed, varied set of records (spa_sample_inputs.h), for
// SPA_ZA and SPA_ALL, side by side with the textbook evaluation of the same records: the
// published procedure with every earth periodic term through its own libm cosine and every
// nutation term through its own sine and cosine (calculate_textbook, NREL's own figures); and
// ns per record of spa_calculate_series over the same SPA_ZA records, a block of them per
// call; and ns per point of spa_calculate_point, the observer's steps of a grid, over the
// instants and sites of the same records, one point per call and (spa_calculate_points) all
// the sites at an instant per call. After the runs a summary gives ns per record and the
// speed-up of each figure against its textbook baseline.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "spa.h"
#include "spa_engine.h"
#include "spa_sample_inputs.h"
#include "spa_series.h"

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

// spa_calculate_series on consecutive blocks of the sample records.
void spa_calculate_series_za(benchmark::State &state) {
    constexpr std::size_t block = 256;
    std::vector<spa_data> records = qorv::libspa::testing::sample_inputs(SPA_ZA);
    std::vector<int> codes(records.size());
    std::size_t next = 0;
    for (auto _ : state) {
        spa_calculate_series(&records[next], &codes[next], block);
        benchmark::ClobberMemory();
        next = next + block >= records.size() ? 0 : next + block;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block));
    state.counters["records_per_iteration"] = block;
}

// The instants' and sites' halves of the SPA_ZA sample records.
struct sample_halves {
    std::vector<spa_instant> instants;
    std::vector<spa_site> sites;

    sample_halves() {
        const std::vector<spa_data> records = qorv::libspa::testing::sample_inputs(SPA_ZA);
        instants.resize(records.size());
        sites.resize(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            spa_calculate_instant(&records[i], &instants[i]);
            spa_calculate_site(&records[i], &sites[i]);
        }
    }
};

// spa_calculate_point over the sample records' instants, each at the next record's site.
void spa_calculate_point_za(benchmark::State &state) {
    const sample_halves halves;
    const std::vector<spa_instant> &instants = halves.instants;
    const std::vector<spa_site> &sites = halves.sites;
    std::size_t next = 0;
    spa_point point;
    for (auto _ : state) {
        spa_calculate_point(&instants[next], &sites[next + 1 == sites.size() ? 0 : next + 1],
                            &point);
        benchmark::DoNotOptimize(point);
        next = next + 1 == instants.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// spa_calculate_points at each sample record's instant over all the sample records' sites.
void spa_calculate_points_za(benchmark::State &state) {
    const sample_halves halves;
    const std::vector<spa_instant> &instants = halves.instants;
    const std::vector<spa_site> &sites = halves.sites;
    std::vector<spa_point> points(sites.size());
    std::size_t next = 0;
    for (auto _ : state) {
        spa_calculate_points(&instants[next], sites.data(), points.data(), sites.size(), 1);
        benchmark::DoNotOptimize(points.data());
        next = next + 1 == instants.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sites.size()));
    state.counters["records_per_iteration"] = static_cast<double>(sites.size());
}

BENCHMARK(textbook_za);
BENCHMARK(spa_calculate_za);
BENCHMARK(spa_calculate_series_za);
BENCHMARK(spa_calculate_point_za);
BENCHMARK(spa_calculate_points_za);
BENCHMARK(textbook_all);
BENCHMARK(spa_calculate_all);

// Console output as usual (colours only on a terminal), and the ns per record of every run
// kept for the summary.
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    summary_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const auto records = run.counters.find("records_per_iteration");
                ns_per_record[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit) /
                    (records == run.counters.end() ? 1.0 : records->second.value);
            }
        }
    }
    std::map<std::string, double> ns_per_record;
};

void print_summary(const std::map<std::string, double> &ns) {
    std::printf("\nsummary (ns per record; speed-up = textbook / spa_calculate):\n");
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
    const auto series = ns.find("spa_calculate_series_za");
    const auto single = ns.find("spa_calculate_za");
    const auto textbook = ns.find("textbook_za");
    if (series != ns.end() && single != ns.end() && textbook != ns.end()) {
        std::printf(
            "  SPA_ZA  spa_calculate_series %9.1f ns   speed-up %5.2fx over spa_calculate, "
            "%5.2fx over textbook\n",
            series->second, single->second / series->second, textbook->second / series->second);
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
    print_summary(reporter.ns_per_record);
    return 0;
}
