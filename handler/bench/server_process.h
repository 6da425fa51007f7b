#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handler/tests/temp_dir.h"

extern char ** environ;

/// The built quistor program (QUISTOR_BINARY) serving a Unix socket in a
/// fresh directory, for the benchmarks that watch the service from outside.

namespace quistor_bench
{

using namespace std::chrono_literals;

/// The quistor program serving a socket in a fresh directory.
class ServerProcess
{
public:
    explicit ServerProcess(const std::string & work_mode) : _socket(_dir.file("q.sock"))
    {
        std::vector<std::string> args = {QUISTOR_BINARY, "--protocol", "unix",      "--serverUnixFile", _socket,
                                         "--workMode",   work_mode,    "--logPath", _dir.path()};
        std::vector<char *> argv;
        for (auto & arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, QUISTOR_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        for (int i = 0; i < 200 && !std::filesystem::exists(_socket); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~ServerProcess()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess & operator=(const ServerProcess &) = delete;

    bool running() const { return _pid > 0 && std::filesystem::exists(_socket); }
    const std::string & socket() const { return _socket; }

    /// Resident memory in KiB, now and at its peak.
    size_t rssKiB() const { return statusKiB("VmRSS:"); }
    size_t peakRssKiB() const { return statusKiB("VmHWM:"); }

    /// The bytes of all log files.
    uintmax_t logSize() const
    {
        uintmax_t size = 0;
        std::error_code ignored;
        for (const auto & entry : std::filesystem::directory_iterator(_dir.path(), ignored))
            if (entry.path().filename().string().rfind("sys_", 0) == 0)
                size += entry.file_size(ignored);
        return size;
    }

    /// The whole log text written so far.
    std::string logText() const
    {
        std::string text;
        for (const auto & entry : std::filesystem::directory_iterator(_dir.path()))
            if (entry.path().filename().string().rfind("sys_", 0) == 0)
            {
                std::ifstream in(entry.path());
                std::stringstream content;
                content << in.rdbuf();
                text += content.str();
            }
        return text;
    }

private:
    size_t statusKiB(const std::string & field) const
    {
        std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::stoul(line.substr(field.size()));
        return 0;
    }

    quistor_testing::TempDir _dir;
    std::string _socket;
    pid_t _pid = -1;
};

}
