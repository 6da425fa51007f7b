#include <benchmark/benchmark.h>

#include <string>

#include "handler/log/async_log.h"
#include "handler/bench/bench_support.h"
#include "handler/log/loggable_text.h"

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

/// The writer thread's cost of a request text in the log: masking its
/// secrets, which most texts spare by a quick look that finds none. Args:
/// 0 a typical query, 1 a typical CREATE TABLE, 2 an account statement.
void BM_LoggableText(benchmark::State & state)
{
    const std::string texts[] = {quistor_bench::typicalSelect(), quistor_bench::typicalCreateTable(),
                                 "CREATE USER 'app'@'%' IDENTIFIED BY 'hunter2' PASSWORD EXPIRE INTERVAL 90 DAY;"};
    const std::string & text = texts[state.range(0)];
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(loggableText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoggableText)->DenseRange(0, 2);

/// One piece of standard input, cut at ';' as the front end cuts it: where
/// it begins, from the pieces before it (the calling thread's part), and its
/// text as the log keeps it (the writer thread's part). Args: 0 a typical
/// query, 1 an account statement with a password.
void BM_LogStandardInputPiece(benchmark::State & state)
{
    const std::string pieces[] = {quistor_bench::typicalSelect(),
                                  "\nCREATE USER 'app'@'%' IDENTIFIED BY 'hunter2' PASSWORD EXPIRE INTERVAL 90 DAY;"};
    const std::string & piece = pieces[state.range(0)];
    LoggablePieces input;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        const LogTextStart start = input.next(piece);
        benchmark::DoNotOptimize(loggableLogText(piece, start.encoded()));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.size()));
}
BENCHMARK(BM_LogStandardInputPiece)->DenseRange(0, 1);

/// The masking of a long account statement, a chain of AND-joined
/// authentication methods: it grows linearly with the length (see the
/// reported complexity).
void BM_LoggableTextChain(benchmark::State & state)
{
    std::string text = "CREATE USER u IDENTIFIED BY 'x'";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += " AND BY 'secret'";
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(loggableText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoggableTextChain)->RangeMultiplier(8)->Range(64, 262144)->Complexity();

}
