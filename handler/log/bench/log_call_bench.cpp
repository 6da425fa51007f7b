#include <benchmark/benchmark.h>

#include <string>

#include "handler/log/async_log.h"
#include "handler/bench/bench_support.h"
#include "handler/log/loggable_text.h"
#include "handler/log/request_log.h"
#include "handler/log/standard_input_log.h"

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

/// The statements of the benchmarks below. Args: 0 a typical query, 1 a
/// typical CREATE TABLE, 2 an account statement.
std::string statementOf(int64_t kind)
{
    switch (kind)
    {
        case 0:
            return quistor_bench::typicalSelect();
        case 1:
            return quistor_bench::typicalCreateTable();
        default:
            return "CREATE USER 'app'@'%' IDENTIFIED BY 'hunter2' PASSWORD EXPIRE INTERVAL 90 DAY;";
    }
}

/// The cost of a request text in the log, read alone: the quick look that
/// spares most texts a reading, or the reading and the masking.
void BM_LoggableText(benchmark::State & state)
{
    const std::string text = statementOf(state.range(0));
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(loggableText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoggableText)->DenseRange(0, 2);

/// The calling thread's cost of the two lines that show a socket request of
/// one statement ("recv sql" and the statement's line): the request is
/// read once, when the quick look finds something, and each line shows its
/// part masked.
void BM_LogSocketRequestLines(benchmark::State & state)
{
    LoggerFixture logger;
    const std::string text = statementOf(state.range(0));
    WholeRequestLog log;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        log.begin(text);
        log.line(asynclog::LogLevel::INFO, LOG_SITE, "recv sql: ", text, "");
        log.line(asynclog::LogLevel::INFO, LOG_SITE, "conv sql failed, rewrite sql: ", text, "");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LogSocketRequestLines)->DenseRange(0, 2);

/// One piece of standard input, cut at ';' as the front end cuts it: fed
/// to the client statements, read when its statement ends, and its two
/// lines logged at once.
void logStandardInputPiece(benchmark::State & state, const std::string & piece)
{
    LoggerFixture logger;
    StandardInputLog input(size_t{1} << 30);
    const StandardInputLog::Holding holding(input);
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        input.feed(piece);
        input.begin(piece);
        input.line(asynclog::LogLevel::INFO, LOG_SITE, "recv sql: ", piece, "");
        input.line(asynclog::LogLevel::INFO, LOG_SITE, "conv sql failed, rewrite sql: ", piece, "");
        input.release();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.size()));
}

/// Args as above.
void BM_LogStandardInputPiece(benchmark::State & state)
{
    logStandardInputPiece(state, "\n" + statementOf(state.range(0)));
}
BENCHMARK(BM_LogStandardInputPiece)->DenseRange(0, 2);

/// A piece in a multi-byte client character set (bytes that are not
/// UTF-8): it is read under each such set too.
void BM_LogStandardInputPieceNotUtf8(benchmark::State & state)
{
    logStandardInputPiece(state, "\nSELECT id, '\x95\x5c\x83\x65' AS name FROM customers WHERE id = 42 ORDER BY id;");
}
BENCHMARK(BM_LogStandardInputPieceNotUtf8);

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
