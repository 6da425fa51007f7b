/// Speed of the expression engine on long and deeply nested input: every
/// case must grow linearly with its length (see the reported complexity).

#include <benchmark/benchmark.h>

#include <string>

#include "common/exception.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/expression_test_support.h"

namespace
{

using vexo::sql::ASTPtr;
using vexo::sql::Expected;
using vexo::sql::IParser;
using vexo::sql::ParserExpression;
using vexo::sql::Tokens;
using vexo::sql::testing::repeat;

constexpr uint32_t max_parser_depth = 1000;

/// Parses `text` once per iteration; the outcome (tree, failure or error) is
/// not what is measured, only the time to reach it.
void runParse(benchmark::State & state, const std::string & text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, max_parser_depth);
        Expected expected;
        ASTPtr node;
        bool parsed = false;
        try
        {
            parsed = ParserExpression().parse(pos, node, expected);
        }
        catch (const vexo::sql::Exception &)
        { }
        benchmark::DoNotOptimize(parsed);
        state.PauseTiming();
        vexo::sql::testing::releaseDeepTree(std::move(node));
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

/// a + a + ... + a
void BM_PlusChain(benchmark::State & state)
{
    runParse(state, "a" + repeat(" + a", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_PlusChain)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

/// a AND b AND ...: one flattened node.
void BM_AndChain(benchmark::State & state)
{
    runParse(state, "a" + repeat(" AND a = 1", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_AndChain)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

/// INTERVAL 1 DAY + INTERVAL 1 DAY + ...
void BM_IntervalChain(benchmark::State & state)
{
    runParse(state, "INTERVAL 1 DAY" + repeat(" + INTERVAL 1 DAY", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_IntervalChain)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

/// CASE WHEN c THEN CASE WHEN c THEN ... 1 ... END ELSE 0 END, nested.
void BM_NestedCase(benchmark::State & state)
{
    const auto n = static_cast<size_t>(state.range(0));
    runParse(state, repeat("CASE WHEN c THEN ", n) + "1" + repeat(" ELSE 0 END", n));
}
BENCHMARK(BM_NestedCase)->RangeMultiplier(4)->Range(16, 900)->Complexity(benchmark::oN);

/// The same with the last END missing: every CASE is read again as a name.
void BM_NestedCaseFailing(benchmark::State & state)
{
    const auto n = static_cast<size_t>(state.range(0));
    runParse(state, repeat("CASE WHEN c THEN ", n) + "1" + repeat(" ELSE 0 END", n - 1));
}
BENCHMARK(BM_NestedCaseFailing)->RangeMultiplier(4)->Range(16, 900)->Complexity(benchmark::oN);

/// INTERVAL (INTERVAL (... x: each failing INTERVAL is read again as a call
/// name, which re-reads everything inside it.
void BM_NestedIntervalFailing(benchmark::State & state)
{
    const auto n = static_cast<size_t>(state.range(0));
    runParse(state, repeat("INTERVAL (", n) + "x");
}
BENCHMARK(BM_NestedIntervalFailing)->RangeMultiplier(4)->Range(16, 900)->Complexity(benchmark::oN);

/// interval + interval + ...: a column named interval, read again at every term.
void BM_IntervalColumnChain(benchmark::State & state)
{
    runParse(state, "interval" + repeat(" + interval", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_IntervalColumnChain)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

/// ((((...a...)))): ends with the depth error.
void BM_NestedBrackets(benchmark::State & state)
{
    const auto n = static_cast<size_t>(state.range(0));
    runParse(state, std::string(n, '(') + "a" + std::string(n, ')'));
}
BENCHMARK(BM_NestedBrackets)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

}
