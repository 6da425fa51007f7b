/// Memory of one parse of a very long operator chain: SELECT followed by a
/// million nested NOT. Reports the peak resident memory the parse added, in
/// bytes per byte of input (counter "peak_per_input_byte"), and the time.
/// Run it alone (--benchmark_filter) so that no earlier benchmark has raised
/// the process's peak already.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "parser/bench/parse_whole.h"

namespace
{

using namespace vexo::sql;

/// Peak resident memory of the process so far, in bytes.
double peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_NestedNotChain(benchmark::State & state)
{
    std::string text = "SELECT ";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "NOT ";
    text += "1";

    const double peak_before = peakResidentBytes();
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        ASTPtr node;
        if (!bench::parseWhole(text, node))
        {
            state.SkipWithError("the chain did not parse whole");
            break;
        }
        benchmark::DoNotOptimize(node);
    }
    state.counters["peak_per_input_byte"] = (peakResidentBytes() - peak_before) / static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}

BENCHMARK(BM_NestedNotChain)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
