#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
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
        argv.reserve(args.size() + 1);
        for (auto & arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        _pid = ::fork();
        if (_pid == 0)
        {
            /// The service ends with the benchmark, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execv(QUISTOR_BINARY, argv.data());
            ::_exit(127);
        }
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

/// A client without time limits, for requests that take the service long.
class PatientClient
{
public:
    explicit PatientClient(const std::string & path) : _fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~PatientClient() { ::close(_fd); }
    PatientClient(const PatientClient &) = delete;
    PatientClient & operator=(const PatientClient &) = delete;

    bool send(const std::string & bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const ssize_t sent = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return _connected;
    }

    /// Reads the bytes of one rewrite reply (`rewrite`) or description
    /// reply; returns their count, or 0 when the connection ended first.
    size_t readReply(bool rewrite)
    {
        uint32_t first = 0;
        if (!read(&first, sizeof(first)))
            return 0;
        size_t total = sizeof(first);
        if (!rewrite)
            return skip(first) ? total + first : 0;
        for (uint32_t i = 0; i < first; ++i)
        {
            uint32_t length = 0;
            if (!read(&length, sizeof(length)) || !skip(length & 0x7fffffffu))
                return 0;
            total += sizeof(length) + (length & 0x7fffffffu);
        }
        return total;
    }

private:
    bool read(void * data, size_t n)
    {
        for (size_t done = 0; done < n;)
        {
            const ssize_t got = ::read(_fd, static_cast<char *>(data) + done, n - done);
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    bool skip(size_t n)
    {
        char chunk[65536];
        while (n > 0)
        {
            const size_t piece = std::min(n, sizeof(chunk));
            if (!read(chunk, piece))
                return false;
            n -= piece;
        }
        return true;
    }

    int _fd;
    bool _connected = false;
};

}
