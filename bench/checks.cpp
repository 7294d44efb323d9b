// The schedule checks over the heaviest table: all four programs full, every entry in use. The
// page runs them after every edit, so they must cost far less than a frame.
#include <benchmark/benchmark.h>

#include "full_schedule.h"
#include "schedule/checks.h"

namespace {

void BM_CheckSchedule(benchmark::State& state) {
    tarvex::ProgramTable table;
    tarvex::InitProgramTable(table);
    bench::FillFullTable(table);
    std::size_t findings = 0;
    for (auto _ : state) {
        const std::vector<tarvex::Finding> found = tarvex::CheckSchedule(table);
        findings = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

BENCHMARK(BM_CheckSchedule)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
