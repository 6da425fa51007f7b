// The cost of the coarse words alone (one pass over the bytes), per byte: an
// application's usual SELECT (170 B) and CREATE TABLE (900 B), a 20 KB stored
// procedure, a 1 MiB text of long words that hold secret words, and a 4 MiB
// text of bytes above 0x7F, quotes and comment marks.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "sqlmask/bench/bench_texts.h"
#include "sqlmask/coarse_words.h"

namespace
{

constexpr std::string_view kTypicalSelect
    = "SELECT o.id, o.total, c.name FROM orders AS o JOIN customers c ON c.id = o.customer_id "
      "WHERE o.status IN ('paid', 'shipped') AND o.created_at >= '2024-01-01' "
      "ORDER BY o.created_at DESC LIMIT 50;";

std::string repeated(std::string_view head, std::string_view part, size_t size)
{
    std::string out(head);
    while (out.size() < size)
        out += part;
    return out;
}

void coarse(benchmark::State & state, std::string_view text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(sqlmask::CoarseWordsMaskAll(text, sqlmask::UnqualifiedAccountTables::Never));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_CoarseTypicalSelect(benchmark::State & state)
{
    coarse(state, kTypicalSelect);
}
void BM_CoarseTypicalCreateTable(benchmark::State & state)
{
    coarse(state, sqlmask_bench::kTypicalCreateTable);
}
void BM_CoarseProcedure(benchmark::State & state)
{
    coarse(state,
           repeated("CREATE DEFINER=`root`@`%` PROCEDURE p(IN n INT)\nBEGIN\n",
                    "  IF i > 3 THEN SET @note = CONCAT(@note, 'it''s row ', i); -- count it\n  END IF;\n", 20000));
}
void BM_CoarseLongSecretWords(benchmark::State & state)
{
    coarse(state, repeated("SELECT ", "user_password_hash, old_identified_by_x, ", 1U << 20));
}
void BM_CoarseHostileFourMiB(benchmark::State & state)
{
    coarse(state, repeated("SELECT 1 ", "\xBF`\xBF[\\'\"/*!", 4U << 20));
}

BENCHMARK(BM_CoarseTypicalSelect);
BENCHMARK(BM_CoarseTypicalCreateTable);
BENCHMARK(BM_CoarseProcedure);
BENCHMARK(BM_CoarseLongSecretWords);
BENCHMARK(BM_CoarseHostileFourMiB)->Unit(benchmark::kMillisecond);

} // namespace
