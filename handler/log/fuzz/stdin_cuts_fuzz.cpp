/// Feeds arbitrary bytes to the log of standard input as its front end does,
/// once read whole and again with read() cut at other places: at every byte,
/// at one place and at a few random places (the first two bytes pick them);
/// the rest of the input is the script. The masked lines must not depend on
/// the cuts: aborts, printing both, where they do. The client statements'
/// ends are compared the same way. Every part is fed from a heap array of its
/// exact size; the sanitizers check every read. The lines are read back from
/// the log file of a logger kept for the whole run (each line is written at
/// once; a mark line after each feeding tells where it ends).
/// Build and run like the other fuzz targets (see "Fuzzing" in README.md):
///     build/fuzz/handler/fuzz_stdin_cuts_fuzz CORPUS -max_len=2048

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/standard_input_log.h"
#include "handler/log/tests/stdin_front_end.h"
#include "sqlmask/client_statements.h"

namespace
{

/// The process's logger in a directory of its own, its file read as it grows.
class LogReader
{
public:
    LogReader()
    {
        char dir[] = "/tmp/stdin_cuts_fuzz.XXXXXX";
        if (mkdtemp(dir) == nullptr)
            std::abort();
        dir_ = dir;
        restart();
    }

    /// The text of each line logged since the last call, up to a mark.
    std::vector<std::string> lines()
    {
        const std::string mark = "~~fed " + std::to_string(++marks_);
        LOG_CRIT << mark;
        std::vector<std::string> res;
        for (size_t tries = 0;; ++tries)
        {
            size_t line_end = 0;
            while ((line_end = pending_.find('\n')) != std::string::npos)
            {
                std::string line = pending_.substr(0, line_end);
                pending_.erase(0, line_end + 1);
                /// "[time][LEVEL][thread][file:function:line] text"
                size_t at = 0;
                for (int i = 0; i < 4 && at != std::string::npos; ++i)
                    at = line.find(']', at + (i ? 1 : 0));
                line = at == std::string::npos ? line : line.substr(at + 2);
                if (line == mark)
                    return res;
                res.push_back(std::move(line));
            }
            char buffer[65536];
            const ssize_t got = fd_ < 0 ? 0 : read(fd_, buffer, sizeof(buffer));
            if (got > 0)
            {
                pending_.append(buffer, static_cast<size_t>(got));
                continue;
            }
            /// A new day (or a roll) opens another file.
            if (tries % 256 == 255)
                openNewest();
            if (tries > 2'000'000)
                std::abort();
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    /// Starts the logger afresh on an empty directory now and then.
    void maybeRestart()
    {
        if (++runs_ % 2000 == 0)
            restart();
    }

private:
    void restart()
    {
        asynclog::shutdown();
        closeFile();
        removeFiles();
        pending_.clear();
        asynclog::initialize(asynclog::GuaranteedLogger(), dir_, "cuts", 1024);
        openNewest();
    }

    void closeFile()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        name_.clear();
    }

    void removeFiles() const
    {
        std::error_code ignored;
        for (const auto & entry : std::filesystem::directory_iterator(dir_, ignored))
            std::filesystem::remove(entry.path(), ignored);
    }

    /// Opens the last file by name other than the one read so far.
    void openNewest()
    {
        std::string newest;
        std::error_code ignored;
        for (const auto & entry : std::filesystem::directory_iterator(dir_, ignored))
            newest = std::max(newest, entry.path().filename().string());
        if (newest.empty() || newest == name_)
            return;
        closeFile();
        name_ = newest;
        fd_ = open((dir_ + "/" + newest).c_str(), O_RDONLY);
    }

    std::string dir_;
    std::string name_;
    int fd_ = -1;
    std::string pending_;
    uint64_t marks_ = 0;
    uint64_t runs_ = 0;
};

LogReader & reader()
{
    static LogReader log;
    return log;
}

std::vector<std::string> logged(std::string_view script, const std::vector<size_t> & cuts)
{
    {
        StandardInputLog log(size_t{1} << 20);
        quistor_testing::feedAsFrontEnd(log, script, cuts);
    }
    return reader().lines();
}

std::vector<uint64_t> ends(std::string_view script, const std::vector<size_t> & cuts)
{
    sqlmask::ClientStatements client;
    std::vector<uint64_t> res;
    size_t from = 0;
    for (size_t c = 0; c <= cuts.size(); ++c)
    {
        const size_t to = c < cuts.size() ? cuts[c] : script.size();
        const auto copy = quistor_testing::exactBytes(script.substr(from, to - from));
        client.read(std::string_view(copy.get(), to - from), res);
        from = to;
    }
    client.finish(res);
    return res;
}

void print(const char * what, const std::vector<std::string> & lines)
{
    std::fprintf(stderr, "%s:\n", what);
    for (const std::string & line : lines)
        std::fprintf(stderr, "  %s\n", line.c_str());
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t seed = data[0] | (uint32_t{data[1]} << 8U);
    const auto copy = quistor_testing::exactBytes(std::string_view(reinterpret_cast<const char *>(data) + 2, size - 2));
    const std::string_view script(copy.get(), size - 2);
    if (script.empty())
        return 0;
    reader().maybeRestart();

    std::vector<std::vector<size_t>> cutSets;
    cutSets.emplace_back(1, seed % script.size());
    std::mt19937 random(seed);
    std::vector<size_t> some;
    for (size_t i = 0, n = 1 + random() % 8; i < n; ++i)
        some.push_back(random() % script.size());
    std::sort(some.begin(), some.end());
    cutSets.push_back(some);
    cutSets.push_back(quistor_testing::everyChunk(script.size(), 1));

    const std::vector<uint64_t> wholeEnds = ends(script, {});
    const std::vector<std::string> whole = logged(script, {});
    for (const auto & cuts : cutSets)
    {
        if (ends(script, cuts) != wholeEnds)
        {
            std::fprintf(stderr, "client statements' ends depend on the cuts\n");
            std::abort();
        }
        const std::vector<std::string> cut = logged(script, cuts);
        if (cut != whole)
        {
            std::fprintf(stderr, "cuts at");
            for (const size_t at : cuts)
                std::fprintf(stderr, " %zu", at);
            std::fprintf(stderr, "\n");
            print("read whole", whole);
            print("read cut", cut);
            std::abort();
        }
    }
    return 0;
}
