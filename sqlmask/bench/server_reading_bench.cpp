// The cost of masking a text by the server reading: a statement without a
// secret word (the quick look alone, and read anyway), the quick look on an
// application's usual SELECT (170 B) and CREATE TABLE (900 B), account statements,
// a 20 KB stored procedure, a 4 MiB text built to keep readings apart, and
// runs of bytes that may be blanks.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "sqlmask/bench/bench_texts.h"
#include "sqlmask/readings.h"
#include "sqlmask/server_reading.h"

namespace
{

constexpr std::string_view kCreateTable = "CREATE TABLE `orders` (\n  `id` int NOT NULL AUTO_INCREMENT,\n"
                                          "  `customer` varchar(64) NOT NULL DEFAULT '' COMMENT 'who''s buying',\n"
                                          "  `total` decimal(10,2) DEFAULT NULL, -- in cents\n  PRIMARY KEY (`id`)\n"
                                          ") ENGINE=InnoDB /*!50100 PARTITION BY HASH (id) */";
constexpr std::string_view kTypicalSelect
    = "SELECT o.id, o.total, c.name FROM orders AS o JOIN customers c ON c.id = o.customer_id "
      "WHERE o.status IN ('paid', 'shipped') AND o.created_at >= '2024-01-01' "
      "ORDER BY o.created_at DESC LIMIT 50;";
using sqlmask_bench::kTypicalCreateTable;
constexpr std::string_view kCreateUser
    = "CREATE USER 'app'@'%' IDENTIFIED BY 'S3cr3t!pw' PASSWORD EXPIRE INTERVAL 90 DAY";

std::string procedure(bool secret)
{
    std::string out = "CREATE DEFINER=`root`@`%` PROCEDURE p(IN n INT)\nBEGIN\n  DECLARE i INT DEFAULT 0;\n";
    while (out.size() < 20000)
        out += "  IF i > 3 THEN SET @note = CONCAT(@note, 'it''s row ', i); -- count it\n  END IF;\n  SET i = i + 1;\n";
    out += secret ? "  ALTER USER u IDENTIFIED BY 'pw';\nEND" : "END";
    return out;
}

std::string hostile()
{
    std::string out = "SELECT 1 ";
    while (out.size() < (4u << 20))
        out += "\xBF`\xBF[\\'\"/*!";
    return out;
}

void maskText(benchmark::State & state, std::string_view text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(sqlmask::MaskAsServer(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void quickLook(benchmark::State & state, std::string_view text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(sqlmask::MayHoldSecret(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void readText(benchmark::State & state, std::string_view text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(sqlmask::ReadAsServer(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PlainStatementQuickLook(benchmark::State & state)
{
    maskText(state, kCreateTable);
}
void BM_QuickLookTypicalSelect(benchmark::State & state)
{
    quickLook(state, kTypicalSelect);
}
void BM_QuickLookTypicalCreateTable(benchmark::State & state)
{
    quickLook(state, kTypicalCreateTable);
}
void BM_PlainStatementRead(benchmark::State & state)
{
    readText(state, kCreateTable);
}
void BM_AccountStatement(benchmark::State & state)
{
    maskText(state, kCreateUser);
}
void BM_ProcedureWithoutSecret(benchmark::State & state)
{
    maskText(state, procedure(false));
}
void BM_ProcedureWithSecret(benchmark::State & state)
{
    maskText(state, procedure(true));
}
void BM_HostileFourMiB(benchmark::State & state)
{
    maskText(state, hostile());
}
// A run of bytes that may each be a blank (0xFF in cp866) in an account
// statement, after its password: every byte of the run may end a word and
// begin another. Read a word at a time (BM_BlankHighBytesReadAlone), each
// reading that began a word after such a byte read the rest of the run
// again: 165 bytes took 2.7 ms, 2,000 bytes 45 ms, and 200,000 bytes spent
// the budget after 1.3 s (the text masked whole). The words of the run read
// together: 27 us, 0.44 ms and 43 ms.
std::string blankRun(std::string_view first, std::string_view unit, size_t size)
{
    std::string text = "ALTER USER a IDENTIFIED BY 'pw' ";
    text += first;
    while (text.size() < size)
        text += unit;
    return text;
}
void BM_BlankHighBytes(benchmark::State & state)
{
    maskText(state, blankRun({}, "\xFF", static_cast<size_t>(state.range(0))));
}
void BM_BlankHighBytesReadAlone(benchmark::State & state)
{
    const std::string text = blankRun({}, "\xFF", static_cast<size_t>(state.range(0)));
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        sqlmask::Readings readings(text, {});
        readings.readWordsAlone();
        benchmark::DoNotOptimize(readings.run());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// The same with a letter, or a digit (a number begins after the blank),
// after each of those bytes.
void BM_BlankHighBytesAndLetters(benchmark::State & state)
{
    maskText(state,
             blankRun({},
                      "\xFF"
                      "a",
                      static_cast<size_t>(state.range(0))));
}
void BM_BlankHighBytesAndDigits(benchmark::State & state)
{
    maskText(state,
             blankRun("a",
                      "\xFF"
                      "1",
                      static_cast<size_t>(state.range(0))));
}

BENCHMARK(BM_PlainStatementQuickLook);
BENCHMARK(BM_QuickLookTypicalSelect);
BENCHMARK(BM_QuickLookTypicalCreateTable);
BENCHMARK(BM_PlainStatementRead);
BENCHMARK(BM_AccountStatement);
BENCHMARK(BM_ProcedureWithoutSecret);
BENCHMARK(BM_ProcedureWithSecret);
BENCHMARK(BM_HostileFourMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankHighBytes)->Arg(165)->Arg(2000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlankHighBytesReadAlone)->Arg(165)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlankHighBytesAndLetters)->Arg(2000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlankHighBytesAndDigits)->Arg(2000)->Arg(200000)->Unit(benchmark::kMicrosecond);

} // namespace
