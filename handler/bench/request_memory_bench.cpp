/// Peak resident memory of the quistor program for one large request, in
/// both work modes: the goal is below 64 MiB for requests up to 1 MiB and
/// at most 30 times the request size for larger requests, whatever their
/// statements (a statement whose tree would take more comes back not
/// parsed), and the memory of a large request handed back to the system
/// once it is answered. Counters: request_MB, peak_MB (the process's
/// high-water mark, start-up included), peak_per_request_byte and
/// rss_after_MB (resident once the service is idle again). Time: the whole
/// request, end to end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "handler/bench/bench_support.h"
#include "handler/bench/server_process.h"
#include "handler/tests/socket_client.h"

namespace
{

using quistor_testing::Client;
using quistor_testing::frame;

constexpr size_t ONE_MIB = size_t{1} << 20;

/// One INSERT of about 1 MiB: rows made by `row` from their number.
template <typename Row>
std::string oneMiBInsert(const Row & row)
{
    std::string sql = "INSERT INTO t (a, b) VALUES " + row(0);
    for (int i = 1; sql.size() < ONE_MIB; ++i)
        sql += ", " + row(i);
    return sql + ";";
}

/// One statement of about 1 MiB: `head` and a long IN list of numbers.
std::string oneMiBInList(const std::string & head)
{
    std::string sql = head + " IN (0";
    for (int i = 1; sql.size() < ONE_MIB; ++i)
        sql += ", " + std::to_string(i);
    return sql + ");";
}

/// One statement of `head`, `unit` as often as fits in `size` bytes, and `tail`.
std::string repeated(const std::string & head, const std::string & unit, const std::string & tail, size_t size)
{
    std::string sql = head;
    sql.reserve(size + tail.size());
    while (sql.size() + unit.size() + tail.size() <= size)
        sql += unit;
    return sql + tail;
}

/// Small ALTER TABLE statements, one after another, up to `size` bytes.
std::string smallAlters(size_t size)
{
    std::string sql;
    sql.reserve(size);
    for (int i = 0;; ++i)
    {
        const std::string n = std::to_string(i % 1000);
        std::string statement = "ALTER TABLE t";
        statement.append(n).append(" ADD COLUMN c").append(n).append(" INT NOT NULL DEFAULT 0;");
        if (sql.size() + statement.size() > size)
            return sql;
        sql += statement;
    }
}

/// Arg 0: the request: 0 SELECT 1; up to 1 MiB, 1 1,000,000 SELECT 1;,
/// 2 1,000,000 mixed DML statements, 3 1,000 CREATE TABLE; one statement of
/// 1 MiB: 4 INSERT of (number, string) rows, 5 INSERT of numbers, 6 INSERT of
/// strings, 7 INSERT of mixed values, 8 UPDATE, 9 DELETE and 10 SELECT with a
/// long IN list; statements of short tokens, whose trees would take hundreds
/// of times their text: 11 SELECT and 4,100,000 NOT (16.4 MB), 12 SELECT
/// 1+1+... of 16 MiB; 13 256 MiB of small ALTER TABLE statements.
std::string requestText(int64_t kind)
{
    std::string sql;
    switch (kind)
    {
        case 0:
            while (sql.size() + 9 <= ONE_MIB)
                sql += "SELECT 1;";
            return sql;
        case 1:
            for (int i = 0; i < 1000000; ++i)
                sql += "SELECT 1;";
            return sql;
        case 2:
        {
            const char * dml[] = {"INSERT INTO t (a, b) VALUES (1, 'x');", "UPDATE t SET a = a + 1 WHERE b = 'y';",
                                  "DELETE FROM t WHERE a > 10;", "SELECT a, b FROM t WHERE a = 1;"};
            for (int i = 0; i < 1000000; ++i)
                sql += dml[i % 4];
            return sql;
        }
        case 3:
            for (int i = 0; i < 1000; ++i)
                sql += quistor_bench::typicalCreateTable("t" + std::to_string(i)) + "\n";
            return sql;
        case 4:
            return oneMiBInsert([](int i) { return "(" + std::to_string(i) + ", 'x')"; });
        case 5:
            return oneMiBInsert([](int i) {
                return "(" + std::to_string(i) + ", " + std::to_string(i * 7) + ", " + std::to_string(i) + ".5)";
            });
        case 6:
            return oneMiBInsert([](int i) { return "('abc" + std::to_string(i) + "', 'hello world', 'x')"; });
        case 7:
            return oneMiBInsert([](int i) {
                const std::string n = std::to_string(i);
                return "(" + n + ", 'name " + n + "', NULL, 1.5e3, NOW(), -" + n + ")";
            });
        case 8:
            return oneMiBInList("UPDATE t SET a = 1 WHERE id");
        case 9:
            return oneMiBInList("DELETE FROM t WHERE id");
        case 10:
            return oneMiBInList("SELECT a, b FROM t WHERE id");
        case 11:
            return repeated("SELECT ", "NOT ", "1;", 7 + 4100000 * 4 + 2);
        case 12:
            return repeated("SELECT 1", "+1", ";", 16 * ONE_MIB);
        default:
            return smallAlters(256 * ONE_MIB);
    }
}

/// Resident memory once it has stopped falling for half a second (the
/// service hands the memory of a large request back after sending its
/// reply, and the log writer after writing its lines), in KiB.
size_t settledRssKiB(const quistor_bench::ServerProcess & server)
{
    size_t rss = server.rssKiB();
    for (int still = 0, polls = 0; still < 10 && polls < 200; ++polls)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const size_t now = server.rssKiB();
        still = now < rss ? 0 : still + 1;
        rss = std::min(rss, now);
    }
    return rss;
}

/// Arg 1: 0 rewrite, 1 describe.
void BM_RequestMemory(benchmark::State & state)
{
    const std::string sql = requestText(state.range(0));
    const bool rewrite = state.range(1) == 0;
    const std::string bytes = frame(sql);
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        state.PauseTiming();
        quistor_bench::ServerProcess server(rewrite ? "rewriteSql" : "parserSql");
        /// No time limit: a large request takes the service long.
        Client client(server.socket(), 0);
        state.ResumeTiming();
        if (!client.send(bytes) || (rewrite ? client.rewriteReply() : client.descriptionReply()).size() < 8)
            state.SkipWithError("request not answered");
        state.PauseTiming();
        state.counters["request_MB"] = static_cast<double>(sql.size()) / (1 << 20);
        state.counters["peak_MB"] = static_cast<double>(server.peakRssKiB()) / 1024;
        state.counters["peak_per_request_byte"] = static_cast<double>(server.peakRssKiB()) * 1024 / sql.size();
        state.counters["rss_after_MB"] = static_cast<double>(settledRssKiB(server)) / 1024;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RequestMemory)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 13, 1), {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}
