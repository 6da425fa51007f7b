#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "handler/async_log.h"

/// The cost of one log call on the calling thread: encoding the record and
/// queueing it. The writer thread formats and writes meanwhile.

namespace
{

class LoggerFixture
{
public:
    LoggerFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quistor-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            _dir = pattern;
        asynclog::initialize(asynclog::GuaranteedLogger(), _dir, "sys_bench", 500);
    }
    ~LoggerFixture()
    {
        asynclog::shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

private:
    std::string _dir;
};

void BM_LogLiteralAndNumber(benchmark::State & state)
{
    LoggerFixture logger;
    uint64_t n = 0;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        LOG_INFO << "conv sql num " << ++n;
}
BENCHMARK(BM_LogLiteralAndNumber);

void BM_LogStatementText(benchmark::State & state)
{
    LoggerFixture logger;
    const std::string statement(static_cast<size_t>(state.range(0)), 's');
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        LOG_INFO << "recv sql: " << statement;
}
BENCHMARK(BM_LogStatementText)->Arg(100)->Arg(1000);

}
