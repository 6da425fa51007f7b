// The cost of finding where a client ends a script's statements, per byte:
// an application's schema (CREATE TABLE with comments and back-quoted
// names) read whole and in the pieces the service cuts at ';', a script of
// stored procedures, and texts that are mostly a quoted literal or a
// comment.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/bench/bench_texts.h"
#include "sqlmask/client_statements.h"

namespace
{

// The schema's table, a statement a line.
std::string createTableLine()
{
    return std::string(sqlmask_bench::kTypicalCreateTable) + "\n";
}

// Reads `script` in pieces cut just past each of `cuts` (offsets, ascending).
void readScript(benchmark::State & state, const std::string & script, const std::vector<size_t> & cuts)
{
    std::vector<std::uint64_t> ends;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        sqlmask::ClientStatements reader;
        ends.clear();
        size_t from = 0;
        for (size_t cut : cuts)
        {
            reader.read(std::string_view(script).substr(from, cut - from), ends);
            from = cut;
        }
        reader.read(std::string_view(script).substr(from), ends);
        reader.finish(ends);
        benchmark::DoNotOptimize(ends.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

// Where the service cuts standard input: just past each ';' outside apostrophes.
std::vector<size_t> serviceCuts(std::string_view script)
{
    std::vector<size_t> cuts;
    bool quoted = false;
    for (size_t i = 0; i < script.size(); ++i)
        if (script[i] == '\'')
            quoted = !quoted;
        else if (script[i] == ';' && !quoted)
            cuts.push_back(i + 1);
    return cuts;
}

void BM_SchemaWhole(benchmark::State & state)
{
    readScript(state, sqlmask_bench::Repeated(createTableLine(), 64 << 10), {});
}
void BM_SchemaInServicePieces(benchmark::State & state)
{
    const std::string script = sqlmask_bench::Repeated(createTableLine(), 64 << 10);
    readScript(state, script, serviceCuts(script));
}
void BM_OneCreateTablePiece(benchmark::State & state)
{
    readScript(state, createTableLine(), {});
}
void BM_Procedures(benchmark::State & state)
{
    readScript(state, sqlmask_bench::Repeated(sqlmask_bench::kProcedure, 64 << 10), {});
}
void BM_LongLiteral(benchmark::State & state)
{
    readScript(state, "INSERT INTO t VALUES ('" + std::string(64 << 10, 'x') + "');", {});
}
void BM_LongComment(benchmark::State & state)
{
    readScript(state, "/* " + sqlmask_bench::Repeated("a comment; ", 64 << 10) + "*/ SELECT 1;", {});
}

BENCHMARK(BM_SchemaWhole);
BENCHMARK(BM_SchemaInServicePieces);
BENCHMARK(BM_OneCreateTablePiece);
BENCHMARK(BM_Procedures);
BENCHMARK(BM_LongLiteral);
BENCHMARK(BM_LongComment);

} // namespace
