/// Speed of the MySQL table-definition rules on wide tables: the table
/// element list, a long key-part list and a long table option list must all
/// grow linearly with their length (see the reported complexity).

#include <benchmark/benchmark.h>

#include <string>

#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_table_options.h"

namespace
{

using namespace vexo::sql;
using namespace vexo::sql::myparser;

template <typename Parser>
void runParse(benchmark::State & state, const std::string & text)
{
    for (auto _ : state)
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 1000);
        Expected expected;
        ASTPtr node;
        Parser parser;
        if (!parser.parse(pos, node, expected) || !pos->isEnd())
            state.SkipWithError("the rule did not read the whole text");
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

/// A table body as SHOW CREATE TABLE writes it: n columns, then a key per ten columns.
void BM_TableBody(benchmark::State & state)
{
    std::string text = "`id` bigint unsigned NOT NULL AUTO_INCREMENT";
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        const std::string n = std::to_string(i);
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): built once, outside the timed loop
        text += ", `c" + n + "` varchar(64) COLLATE utf8mb4_bin NOT NULL DEFAULT '' COMMENT 'column " + n + "'";
    }
    for (int64_t i = 0; i < state.range(0); i += 10)
        text += ", KEY `k" + std::to_string(i) + "` (`c" + std::to_string(i) + "`(10), `id`) USING BTREE";
    text += ", PRIMARY KEY (`id`)";
    runParse<ParserCreateDefines>(state, text);
}

void BM_KeyParts(benchmark::State & state)
{
    std::string text = "UNIQUE KEY `u` (`c0`";
    for (int64_t i = 1; i < state.range(0); ++i)
        text += ", `c" + std::to_string(i) + "`(8) DESC";
    runParse<ParserDeclareIndex>(state, text + ") COMMENT 'wide'");
}

void BM_TableOptions(benchmark::State & state)
{
    std::string text = "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += " COMMENT='c', SHARD=4";
    runParse<ParserDeclareTableOptions>(state, text);
}

BENCHMARK(BM_TableBody)->RangeMultiplier(4)->Range(16, 4096)->Complexity();
BENCHMARK(BM_KeyParts)->RangeMultiplier(4)->Range(16, 4096)->Complexity();
BENCHMARK(BM_TableOptions)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

}
