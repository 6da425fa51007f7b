#include <benchmark/benchmark.h>

#include <string>

#include "handler/async_log.h"
#include "handler/bench/bench_support.h"

/// The cost of one log call on the calling thread: encoding the record and
/// queueing it. The writer thread formats and writes meanwhile.

namespace
{

using quistor_bench::LoggerFixture;

void BM_LogLiteralAndNumber(benchmark::State & state)
{
    LoggerFixture logger;
    uint64_t n = 0;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        LOG_INFO << "conv sql num " << ++n;
}
BENCHMARK(BM_LogLiteralAndNumber);

void BM_LogStatementText(benchmark::State & state)
{
    LoggerFixture logger;
    const std::string statement(static_cast<size_t>(state.range(0)), 's');
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        LOG_INFO << "recv sql: " << statement;
}
BENCHMARK(BM_LogStatementText)->Arg(100)->Arg(1000);

}
