/// Speed of ALTER TABLE on long item lists: the items are read by a loop,
/// so the time must grow linearly with their number (see the reported
/// complexity), for simple items and for items that add columns and keys.

#include <benchmark/benchmark.h>

#include <string>

#include "parser/mysql/parser_alter_query.h"

namespace
{

using namespace vexo::sql;

void runAlter(benchmark::State & state, const std::string & item)
{
    std::string text = "ALTER TABLE db.t ";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += (i ? ", " : "") + item + std::to_string(i);
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 1000);
        Expected expected;
        ASTPtr node;
        myparser::ParserAlterTableQuery parser;
        if (!parser.parse(pos, node, expected) || !pos->isEnd())
            state.SkipWithError("the statement did not parse whole");
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

void BM_DropColumns(benchmark::State & state)
{
    runAlter(state, "DROP COLUMN c");
}

void BM_AddColumnsAndKeys(benchmark::State & state)
{
    runAlter(
        state,
        "ADD INDEX i (a, b(10)) COMMENT 'x', ADD COLUMN c INT NOT NULL DEFAULT 0 AFTER b, MODIFY d BIGINT, DROP c");
}

BENCHMARK(BM_DropColumns)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_AddColumnsAndKeys)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

}
