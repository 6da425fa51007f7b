/// What a request costs the service beyond the parse it contains, and how
/// requests of many statements scale. Figures to read: time per statement
/// (items/s is statements/s) and MB/s of request text.
///
/// - BM_Parse: the statement parser alone (the grammar's cost).
/// - BM_Request: the same statement as a whole request through SqlHandler,
///   on the handler's parse thread as the front ends run it (parse, rewrite
///   or describe, reply, log lines), in both work modes.
/// - BM_RequestHandOff: the same from another thread, which hands every
///   request over to the parse thread and waits for it.
/// - BM_RewriteOnly / BM_DescribeOnly: the rewrite or the description of
///   an already parsed statement alone (no parse, reply or log).
/// - BM_ManyCreateTables: one request of N CREATE TABLE statements; the
///   time per statement must stay flat as N grows.

#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/bench/bench_support.h"
#include "handler/sql_handler.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"

namespace
{

using quistor_bench::typicalCreateTable;
using quistor_bench::typicalSelect;

const std::string & statementNamed(int64_t which)
{
    static const std::string statements[] = {typicalSelect(), typicalCreateTable(), quistor_bench::twentyItemAlter(),
                                             quistor_bench::hundredPartitionCreate()};
    return statements[which];
}

void reportText(benchmark::State & state, size_t bytes, int64_t statements)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * statements);
}

/// The tree of `sql` as the statement parser gives it (null when it does not parse).
vexo::sql::ASTPtr parseStatement(vexo::sql::MyParserQuery & parser, const std::string & sql,
                                 const vexo::sql::String & description)
{
    const char * pos = sql.data();
    vexo::sql::String error;
    return vexo::sql::tryParseQuery(parser, pos, sql.data() + sql.size(), error, description, false, 0,
                                    vexo::sql::MAX_PARSER_DEPTH);
}

/// Statements: 0 median SELECT, 1 typical CREATE TABLE, 2 20-item ALTER
/// TABLE, 3 CREATE TABLE with 100 RANGE partitions.
void BM_Parse(benchmark::State & state)
{
    const std::string & sql = statementNamed(state.range(0));
    vexo::sql::MyParserQuery parser(false);
    const vexo::sql::String description = parser.getName();
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        auto ast = parseStatement(parser, sql, description);
        if (!ast)
            state.SkipWithError("the statement did not parse");
        benchmark::DoNotOptimize(ast);
    }
    reportText(state, sql.size(), 1);
}
BENCHMARK(BM_Parse)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

/// The tree of one statement, parsed once outside the timed loop.
vexo::sql::ASTPtr parsedStatement(benchmark::State & state)
{
    vexo::sql::MyParserQuery parser(false);
    auto ast = parseStatement(parser, statementNamed(state.range(0)), parser.getName());
    if (!ast)
        state.SkipWithError("the statement did not parse");
    return ast;
}

/// Runs `work` (handler, tree, output; false when it fails) once per
/// iteration on the tree of the statement, into an emptied buffer.
template <typename Work>
void runOnTree(benchmark::State & state, ServerMode mode, Work work)
{
    auto ast = parsedStatement(state);
    SqlHandler handler(mode, true);
    corvane::Buffer out;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        out.Reset();
        if (ast && !work(handler, ast, out))
            state.SkipWithError("the statement was not handled");
        benchmark::DoNotOptimize(out.data());
    }
    reportText(state, statementNamed(state.range(0)).size(), 1);
}

/// Args: statement (1 to 3: the rewritten kinds).
void BM_RewriteOnly(benchmark::State & state)
{
    runOnTree(state, S_Rewrite, [](SqlHandler & handler, vexo::sql::ASTPtr & ast, corvane::Buffer & out) {
        return !handler.rewriteSql(ast, out);
    });
}
BENCHMARK(BM_RewriteOnly)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

void BM_DescribeOnly(benchmark::State & state)
{
    runOnTree(state, S_Parser, [](SqlHandler & handler, vexo::sql::ASTPtr & ast, corvane::Buffer & out) {
        handler.parserSql(ast, out);
        return true;
    });
}
BENCHMARK(BM_DescribeOnly)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);


/// Hands `sql` to `handler` as one socket request.
void handle(SqlHandler & handler, corvane::Buffer & request, const std::string & sql)
{
    request.Reset();
    const char flavour = 'm';
    request.Write(&flavour, 1);
    request.Write(sql.data(), sql.size());
    handler.deal_sock_msg(request, sql.size() + 1);
}

/// Whether the last reply answers all `statements` in full: each rewritten
/// (none flagged as unconverted) or each described.
bool answeredInFull(SqlHandler & handler, int64_t statements)
{
    const std::string_view reply(handler.result().data(), handler.result().readable());
    const auto word = [&](size_t at) {
        uint32_t value = 0;
        if (at + sizeof(value) <= reply.size())
            std::memcpy(&value, reply.data() + at, sizeof(value));
        return value;
    };
    if (handler.mode() != S_Rewrite)
        return reply.size() >= 8 && word(4) == statements && reply.substr(8) != R"({"parse_result":0})";
    size_t at = 4;
    for (uint32_t i = 0; i < word(0) && at < reply.size(); ++i, at += 4 + (word(at) & 0x7fffffffu))
        if (word(at) & 0x80000000u)
            return false;
    return word(0) == statements && at == reply.size();
}

/// Handles `sql`, a request of `statements` statements, once per iteration.
/// A request that is not answered in full would time less than it claims:
/// it stops the benchmark.
bool checkedFirstRequest(benchmark::State & state, SqlHandler & handler, corvane::Buffer & request,
                         const std::string & sql, int64_t statements)
{
    handle(handler, request, sql);
    if (answeredInFull(handler, statements))
        return true;
    state.SkipWithError("the request is not answered in full");
    return false;
}

void runRequests(benchmark::State & state, SqlHandler & handler, const std::string & sql, int64_t statements)
{
    corvane::Buffer request;
    if (!checkedFirstRequest(state, handler, request, sql, statements))
        return;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        handle(handler, request, sql);
        benchmark::DoNotOptimize(handler.result().data());
    }
}

ServerMode modeOf(benchmark::State & state)
{
    return state.range(1) == 0 ? S_Rewrite : S_Parser;
}

/// Args: statement, work mode (0 rewrite, 1 describe).
void BM_Request(benchmark::State & state)
{
    quistor_bench::LoggerFixture logger;
    SqlHandler handler(modeOf(state), true);
    const std::string & sql = statementNamed(state.range(0));
    handler.runOnParseThread([&] { runRequests(state, handler, sql, 1); });
    reportText(state, sql.size(), 1);
}
BENCHMARK(BM_Request)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RequestHandOff(benchmark::State & state)
{
    quistor_bench::LoggerFixture logger;
    SqlHandler handler(modeOf(state), true);
    const std::string & sql = statementNamed(state.range(0));
    runRequests(state, handler, sql, 1);
    reportText(state, sql.size(), 1);
}
BENCHMARK(BM_RequestHandOff)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Wall and thread processor time per call of `work`, in µs.
struct CallTimes
{
    double wall = 0;
    double cpu = 0;
};

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

/// Times per call of `work`, run `calls` times.
template <typename Work>
CallTimes timesPerCall(int calls, Work && work)
{
    const double cpu_start = threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        work();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return {spent.count() / calls, (threadCpuMicroseconds() - cpu_start) / calls};
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

/// A new logger's queue faults its memory in as records first reach it, a
/// page every 16 records, until its two blocks are in use; a service does
/// that once at start-up. Records paced so that the writer keeps up fill
/// both blocks once.
void warmUpLogQueue()
{
    constexpr auto PACE = std::chrono::microseconds(1);
    for (uint64_t i = 0; i < 3 * uint64_t{asynclog::Buffer::size}; ++i)
    {
        LOG_INFO << "warm-up " << i;
        const auto until = std::chrono::steady_clock::now() + PACE;
        while (std::chrono::steady_clock::now() < until)
        { }
    }
}

/// The request's cost over the parse it contains, measured in pairs: each
/// iteration times a block of parses and then a block of requests of the
/// same statement on the same thread, so that both see the same processor
/// and the same load. Counters: median parse and request time (µs) over the
/// blocks, and the median of the blocks' overhead (request / parse - 1, %).
/// The logger starts warm (see warmUpLogQueue). Run it with
/// --benchmark_min_time=1 or more. Args: statement, work mode.
void BM_RequestOverParse(benchmark::State & state)
{
    constexpr int BLOCK = 50;
    quistor_bench::LoggerFixture logger;
    warmUpLogQueue();
    SqlHandler handler(modeOf(state), true);
    const std::string & sql = statementNamed(state.range(0));
    std::vector<double> parse_us;
    std::vector<double> request_us;
    std::vector<double> overhead;
    std::vector<double> cpu_overhead;
    handler.runOnParseThread([&] {
        vexo::sql::MyParserQuery parser(false);
        const vexo::sql::String description = parser.getName();
        corvane::Buffer request;
        if (!checkedFirstRequest(state, handler, request, sql, 1))
            return;
        for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        {
            const CallTimes parse
                = timesPerCall(BLOCK, [&] { benchmark::DoNotOptimize(parseStatement(parser, sql, description)); });
            const CallTimes whole = timesPerCall(BLOCK, [&] { handle(handler, request, sql); });
            parse_us.push_back(parse.wall);
            request_us.push_back(whole.wall);
            overhead.push_back((whole.wall / parse.wall - 1) * 100);
            cpu_overhead.push_back((whole.cpu / parse.cpu - 1) * 100);
        }
    });
    state.counters["parse_us"] = medianOf(parse_us);
    state.counters["request_us"] = medianOf(request_us);
    state.counters["overhead_%"] = medianOf(overhead);
    state.counters["cpu_overhead_%"] = medianOf(cpu_overhead);
}
BENCHMARK(BM_RequestOverParse)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

/// Args: number of CREATE TABLE statements, work mode.
void BM_ManyCreateTables(benchmark::State & state)
{
    quistor_bench::LoggerFixture logger;
    std::string sql;
    for (int64_t i = 0; i < state.range(0); ++i)
        sql += typicalCreateTable("t" + std::to_string(i)) + "\n";
    SqlHandler handler(modeOf(state), true);
    handler.runOnParseThread([&] { runRequests(state, handler, sql, state.range(0)); });
    reportText(state, sql.size(), state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyCreateTables)
    ->ArgsProduct({{10, 100, 1000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ManyCreateTables)
    ->ArgsProduct({{10, 100, 1000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}
