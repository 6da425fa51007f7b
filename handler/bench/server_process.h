#pragma once

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "handler/tests/quistor_process.h"
#include "handler/tests/temp_dir.h"

/// The built quistor program (QUISTOR_BINARY) serving a Unix socket in a
/// fresh directory, for the benchmarks that watch the service from outside.

namespace quistor_bench
{

using namespace std::chrono_literals;

/// The quistor program serving a socket in a fresh directory.
class ServerProcess
{
public:
    explicit ServerProcess(const std::string & work_mode)
        : _socket(_dir.file("q.sock"))
        , _process(_dir,
                   {.args = quistor_testing::socketArgs(_socket, work_mode, _dir.path()),
                    .stdio = quistor_testing::QuistorProcess::Stdio::inherited})
    {
        for (int i = 0; i < 200 && !std::filesystem::exists(_socket); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~ServerProcess() { _process.end(SIGTERM, quistor_testing::QuistorProcess::forever); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess & operator=(const ServerProcess &) = delete;

    bool running() const { return _process.pid() > 0 && std::filesystem::exists(_socket); }
    const std::string & socket() const { return _socket; }

    /// Resident memory in KiB, now and at its peak.
    size_t rssKiB() const { return statusKiB("VmRSS:"); }
    size_t peakRssKiB() const { return statusKiB("VmHWM:"); }

    /// The bytes of all log files.
    uintmax_t logSize() const
    {
        uintmax_t size = 0;
        std::error_code ignored;
        for (const auto & path : logFiles())
            size += std::filesystem::file_size(path, ignored);
        return size;
    }

    /// Whether a log file holds `text`. The files are read piece by piece:
    /// a long load leaves a log of many times the memory the service takes.
    bool logHolds(const std::string & text) const
    {
        for (const auto & path : logFiles())
        {
            std::ifstream in(path, std::ios::binary);
            std::string window;
            std::vector<char> chunk(1 << 20);
            while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
            {
                window.append(chunk.data(), static_cast<size_t>(in.gcount()));
                if (window.find(text) != std::string::npos)
                    return true;
                window.erase(0, window.size() - std::min(window.size(), text.size()));
            }
        }
        return false;
    }

private:
    size_t statusKiB(const std::string & field) const
    {
        std::ifstream status("/proc/" + std::to_string(_process.pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::stoul(line.substr(field.size()));
        return 0;
    }

    std::vector<std::filesystem::path> logFiles() const
    {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto & entry : std::filesystem::directory_iterator(_dir.path(), ignored))
            if (entry.path().filename().string().rfind("sys_", 0) == 0)
                files.push_back(entry.path());
        return files;
    }

    quistor_testing::TempDir _dir;
    std::string _socket;
    quistor_testing::QuistorProcess _process;
};

}
