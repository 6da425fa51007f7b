/// Speed of the account statements on long input: a chain of AND-joined
/// authentication methods, a chain of ADD factor clauses and a long grantee
/// list must all grow linearly with their length (see the reported
/// complexity). The log's masking of the same chain is measured in
/// handler/log/bench/log_call_bench.cpp.

#include <benchmark/benchmark.h>

#include <string>

#include "parser/mysql/parser_account_query.h"

namespace
{

using namespace vexo::sql;

void runParse(benchmark::State & state, const std::string & text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 1000);
        Expected expected;
        ASTPtr node;
        myparser::ParserAccountQuery parser;
        if (!parser.parse(pos, node, expected) || !pos->isEnd())
            state.SkipWithError("the statement did not parse whole");
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

std::string repeated(const std::string & head, const std::string & piece, int64_t n)
{
    std::string out = head;
    for (int64_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

void BM_AndChain(benchmark::State & state)
{
    runParse(state, repeated("CREATE USER u IDENTIFIED BY 'x'", " AND WITH p AS 'y'", state.range(0)));
}

void BM_AddFactorChain(benchmark::State & state)
{
    runParse(
        state,
        repeated("ALTER USER u ADD 2 FACTOR IDENTIFIED BY 'x'", " ADD 3 FACTOR IDENTIFIED BY 'y'", state.range(0)));
}

void BM_Grantees(benchmark::State & state)
{
    runParse(state, repeated("GRANT SELECT ON db.* TO 'u'@'%'", ", 'v'@'localhost'", state.range(0)));
}

}

BENCHMARK(BM_AndChain)->RangeMultiplier(8)->Range(64, 262144)->Complexity();
BENCHMARK(BM_AddFactorChain)->RangeMultiplier(8)->Range(64, 262144)->Complexity();
BENCHMARK(BM_Grantees)->RangeMultiplier(8)->Range(64, 262144)->Complexity();
