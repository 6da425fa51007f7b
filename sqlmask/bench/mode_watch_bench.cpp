// The cost of the mode watch on a script that sets no mode, per piece and
// per byte: the pieces standard input is cut into (a query, an
// application's table, an account statement) read one after another by one
// watch, as a long session feeds them, and scripts of stored procedures,
// long literals and comments.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "sqlmask/bench/bench_texts.h"
#include "sqlmask/mode_watch.h"

namespace
{

constexpr std::string_view kSelect
    = "\nSELECT o.id, o.total, c.name FROM orders AS o JOIN customers c ON c.id = o.customer_id "
      "WHERE o.status IN ('paid', 'shipped') AND o.created_at >= '2024-01-01' "
      "ORDER BY o.created_at DESC LIMIT 50;";
constexpr std::string_view kAccount
    = "\nCREATE USER 'app'@'%' IDENTIFIED BY 'hunter2' PASSWORD EXPIRE INTERVAL 90 DAY;";

// One piece, read again and again by one watch. Args: 0 a query, 1 an
// application's table, 2 an account statement.
void BM_ModeWatchPiece(benchmark::State & state)
{
    std::string piece;
    switch (state.range(0))
    {
        case 0:
            piece = kSelect;
            break;
        case 1:
            piece = "\n" + std::string(sqlmask_bench::kTypicalCreateTable);
            break;
        default:
            piece = kAccount;
            break;
    }
    sqlmask::ModeWatch watch;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(watch.read(piece));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.size()));
}
BENCHMARK(BM_ModeWatchPiece)->DenseRange(0, 2);

// A script read whole by a new watch.
void readWhole(benchmark::State & state, const std::string & script)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        sqlmask::ModeWatch watch;
        benchmark::DoNotOptimize(watch.read(script));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

void BM_ModeWatchProcedures(benchmark::State & state)
{
    readWhole(state, sqlmask_bench::Repeated(sqlmask_bench::kProcedure, 64 << 10));
}
BENCHMARK(BM_ModeWatchProcedures);

void BM_ModeWatchLongLiteral(benchmark::State & state)
{
    readWhole(state, "INSERT INTO t VALUES ('" + sqlmask_bench::Repeated("it''s text ", 64 << 10) + "');");
}
BENCHMARK(BM_ModeWatchLongLiteral);

void BM_ModeWatchLongComment(benchmark::State & state)
{
    readWhole(state, "/* " + sqlmask_bench::Repeated("a comment; ", 64 << 10) + "*/ SELECT 1;");
}
BENCHMARK(BM_ModeWatchLongComment);

} // namespace
