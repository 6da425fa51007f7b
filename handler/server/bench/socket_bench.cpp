/// The socket front end end to end: requests per second (items/s) that
/// clients get answered, from one client and from eight at once. The
/// front end serves one connection at a time, so clients that want to
/// share it hold a connection for a short session: here one request per
/// connection (BM_ConnectionPerRequest); one client keeping its connection
/// open shows the cost without connecting (BM_OneSession).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "handler/bench/bench_support.h"
#include "handler/tests/socket_client.h"

namespace
{

using quistor_testing::Client;
using quistor_testing::frame;
using quistor_testing::SocketServer;

/// One server for all threads of a run: made by thread 0 before the
/// threads start together, dropped by it after they all stopped.
struct SharedServer
{
    std::unique_ptr<quistor_bench::LoggerFixture> logger;
    std::unique_ptr<SocketServer> server;
};

SharedServer & sharedServer()
{
    static SharedServer shared;
    return shared;
}

void startServer(benchmark::State & state, const char * work_mode)
{
    if (state.thread_index() != 0)
        return;
    sharedServer().logger = std::make_unique<quistor_bench::LoggerFixture>();
    sharedServer().server = std::make_unique<SocketServer>(work_mode, 30000);
}

void stopServer(benchmark::State & state)
{
    if (state.thread_index() != 0)
        return;
    sharedServer().server.reset();
    sharedServer().logger.reset();
}

const std::string & request()
{
    static const std::string bytes = frame(quistor_bench::typicalSelect());
    return bytes;
}

void BM_ConnectionPerRequest(benchmark::State & state)
{
    startServer(state, "rewriteSql");
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        Client client(sharedServer().server->path());
        if (!client.connected() || !client.send(request()) || client.rewriteReply().size() < 8)
        {
            state.SkipWithError("request not answered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    stopServer(state);
}
BENCHMARK(BM_ConnectionPerRequest)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OneSession(benchmark::State & state)
{
    startServer(state, state.range(0) == 0 ? "rewriteSql" : "parserSql");
    Client client(sharedServer().server->path());
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        const bool sent = client.send(request());
        const std::string reply = state.range(0) == 0 ? client.rewriteReply() : client.descriptionReply();
        if (!sent || reply.size() < 8)
        {
            state.SkipWithError("request not answered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    client.close();
    stopServer(state);
}
BENCHMARK(BM_OneSession)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}
