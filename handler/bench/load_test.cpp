/// Load test of the socket front end (a benchmark, not a CI test): the real
/// quistor program in rewrite mode, 8 clients sending mixed requests for
/// 60 seconds. Each client opens a connection for a short session of 1 to 4
/// requests sent back to back, then reads the replies.
///
/// Checked: every request is answered, in order (each request starts with
/// a SELECT carrying a unique tag that its reply must echo first) and with
/// the expected items; the service's resident memory stays flat (sampled
/// every second after a warm-up); the log keeps up (the last request's tag
/// reaches the log file soon after the load ends).
///
/// Run: bench_load_test; counters: requests, req/s, lost, wrong,
/// rss_first_MB (after the warm-up), rss_mid_MB, rss_last_MB, rss_max_MB,
/// log_lag_ms (how long the log file still grows after the load ends),
/// last_logged (1 when the last request is in it). A lost or wrong reply, a
/// last request missing from the log or resident memory growing by more than
/// 4 MiB in the second half fails the run with those figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "handler/bench/bench_support.h"
#include "handler/bench/server_process.h"
#include "handler/tests/socket_client.h"

namespace
{

using namespace std::chrono_literals;
using quistor_testing::Client;
using quistor_testing::frame;

constexpr int CLIENTS = 8;
constexpr auto DURATION = 60s;
constexpr auto WARM_UP = 5s;
/// How much resident memory may grow in the second half of the load.
constexpr size_t FLAT_SLACK_KIB = 4096;

/// One statement of the mix and the flag its reply item must carry.
struct MixStatement
{
    std::string sql;
    bool flagged;
};

std::vector<MixStatement> statementMix()
{
    std::vector<MixStatement> mix = {
        {quistor_bench::typicalCreateTable("load"), false},
        {"ALTER TABLE shop.orders ADD COLUMN extra INT NOT NULL DEFAULT 0 COMMENT 'x', ADD INDEX i_extra (extra);",
         false},
        /// Comes back unconverted, flagged.
        {"ALTER TABLE shop.orders DROP INDEX i_extra;", true},
        {"INSERT INTO t (a, b) VALUES (1, 'x'), (2, 'y');", false},
        {"UPDATE t SET a = a + 1 WHERE b = 'y';", false},
        {"RENAME TABLE a TO b, c TO d;", false},
        {"CREATE DATABASE IF NOT EXISTS shop;", false},
        {"CREATE VIEW v AS SELECT 1;", true},
        {quistor_bench::hundredPartitionCreate(), false},
        {quistor_bench::typicalSelect(), false},
    };
    return mix;
}

/// One request: the tagged SELECT first, then a few statements of the mix,
/// sometimes ended by one that does not parse (too deep or misspelt).
struct Request
{
    std::string bytes;
    std::string first_item;
    std::vector<bool> flags;
};

Request makeRequest(uint64_t tag, std::mt19937_64 & random, const std::vector<MixStatement> & mix)
{
    const std::string select = "SELECT " + std::to_string(tag) + ";";
    Request request{"", select + ";", {false}};
    std::string sql = select + "\n";
    const size_t extra = random() % 6;
    for (size_t i = 0; i < extra; ++i)
    {
        const MixStatement & statement = mix[random() % mix.size()];
        sql += statement.sql + "\n";
        request.flags.push_back(statement.flagged);
    }
    switch (random() % 20)
    {
        case 0:
            sql += "SELEC oops;";
            request.flags.push_back(true);
            break;
        case 1:
            sql += "SELECT " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
            request.flags.push_back(true);
            break;
        default:
            break;
    }
    request.bytes = frame(sql);
    return request;
}

/// Reads one rewrite reply and checks it against the request.
bool replyMatches(Client & client, const Request & request)
{
    if (client.receiveWord() != request.flags.size())
        return false;
    for (size_t i = 0; i < request.flags.size(); ++i)
    {
        const uint32_t word = client.receiveWord();
        const std::string text = client.receive(word & 0x7fffffffu);
        if (text.size() != (word & 0x7fffffffu) || ((word & 0x80000000u) != 0) != request.flags[i])
            return false;
        if (i == 0 && text != request.first_item)
            return false;
    }
    return true;
}

struct Tally
{
    std::atomic<uint64_t> answered{0};
    std::atomic<uint64_t> lost{0};
    std::atomic<uint64_t> wrong{0};
    std::atomic<uint64_t> last_tag{0};
};

void runClient(int id, const std::string & socket, std::chrono::steady_clock::time_point end, Tally & tally)
{
    const std::vector<MixStatement> mix = statementMix();
    std::mt19937_64 random(static_cast<uint64_t>(id));
    uint64_t sequence = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        Client client(socket);
        std::vector<Request> session;
        const size_t requests = 1 + random() % 4;
        std::string bytes;
        for (size_t i = 0; i < requests; ++i)
        {
            session.push_back(makeRequest(static_cast<uint64_t>(id + 1) * 1000000000ULL + ++sequence, random, mix));
            bytes += session.back().bytes;
        }
        if (!client.connected() || !client.send(bytes))
        {
            tally.lost += requests;
            continue;
        }
        for (const Request & request : session)
        {
            if (replyMatches(client, request))
                ++tally.answered;
            else
                ++tally.wrong;
        }
        tally.last_tag = static_cast<uint64_t>(id + 1) * 1000000000ULL + sequence;
    }
}

void BM_LoadTest(benchmark::State & state)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        quistor_bench::ServerProcess server("rewriteSql");
        if (!server.running())
        {
            state.SkipWithError("quistor did not start");
            return;
        }
        Tally tally;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + DURATION;
        std::vector<std::thread> clients;
        clients.reserve(CLIENTS);
        for (int id = 0; id < CLIENTS; ++id)
            clients.emplace_back(runClient, id, server.socket(), end, std::ref(tally));

        size_t rss_first = 0, rss_mid = 0, rss_last = 0, rss_max = 0;
        std::this_thread::sleep_for(WARM_UP);
        while (std::chrono::steady_clock::now() < end)
        {
            rss_last = server.rssKiB();
            rss_first = rss_first ? rss_first : rss_last;
            if (!rss_mid && std::chrono::steady_clock::now() - start >= DURATION / 2)
                rss_mid = rss_last;
            rss_max = std::max(rss_max, rss_last);
            std::this_thread::sleep_for(1s);
        }
        for (auto & client : clients)
            client.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        /// The log keeps up when it stops growing soon after the load ends
        /// and then holds the last request.
        const auto drained_from = std::chrono::steady_clock::now();
        auto stable_since = drained_from;
        for (uintmax_t size = server.logSize(), previous = size + 1;
             std::chrono::steady_clock::now() - stable_since < 300ms
             && std::chrono::steady_clock::now() - drained_from < 60s;
             previous = size, size = server.logSize())
        {
            if (size != previous)
                stable_since = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(10ms);
        }
        const double log_lag_ms = std::chrono::duration<double, std::milli>(stable_since - drained_from).count();
        const std::string last = "SELECT " + std::to_string(tally.last_tag.load()) + ";";
        const bool last_logged = server.logHolds(last);

        state.counters["requests"] = static_cast<double>(tally.answered);
        state.counters["req/s"] = static_cast<double>(tally.answered) / seconds;
        state.counters["lost"] = static_cast<double>(tally.lost);
        state.counters["wrong"] = static_cast<double>(tally.wrong);
        state.counters["rss_first_MB"] = static_cast<double>(rss_first) / 1024;
        state.counters["rss_mid_MB"] = static_cast<double>(rss_mid) / 1024;
        state.counters["last_logged"] = last_logged ? 1 : 0;
        state.counters["rss_last_MB"] = static_cast<double>(rss_last) / 1024;
        state.counters["rss_max_MB"] = static_cast<double>(rss_max) / 1024;
        state.counters["log_lag_ms"] = log_lag_ms;
        /// Flat: the second half of the load adds no more than allocator noise.
        const bool flat = rss_last <= rss_mid + FLAT_SLACK_KIB;
        if (tally.lost || tally.wrong || !last_logged || !flat)
        {
            const std::string failure = std::to_string(tally.lost.load()) + " requests lost, "
                + std::to_string(tally.wrong.load()) + " answered wrongly or out of order, last request "
                + (last_logged ? "" : "not ") + "logged, " + std::to_string(rss_mid / 1024)
                + " MB resident at half time, " + std::to_string(rss_last / 1024) + " MB at the end";
            state.SkipWithError(failure.c_str());
        }
    }
}
BENCHMARK(BM_LoadTest)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}
