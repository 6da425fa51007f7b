#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handler/tests/socket_client.h"
#include "handler/tests/temp_dir.h"

/// The built quistor program (QUISTOR_BINARY) run in a child process, for the
/// tests and benchmarks that watch it from outside.

namespace quistor_testing
{

inline std::string readFile(const std::string & path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// quistor running in a directory of the test, stopped (SIGKILL) when it goes
/// and when the test process dies.
class QuistorProcess
{
public:
    /// Where its standard input, output and error go.
    enum class Stdio
    {
        /// Input read from `Setup::input`, output and error written to files in its directory.
        files,
        /// Pipes held by the test.
        pipes,
        /// Those of the test process.
        inherited,
    };

    struct Setup
    {
        std::vector<std::string> args{};
        Stdio stdio = Stdio::files;
        /// The file read as standard input with Stdio::files.
        std::string input = "/dev/null";
        /// The descriptor limit of the program (0: inherited).
        rlim_t max_fds = 0;
        /// Descriptors the program inherits open, the highest below its limit.
        int inherited_fds = 0;
        /// The size limit (bytes, 0: none) of the files it writes, as a full disk would set one.
        rlim_t max_file_size = 0;
    };

    /// For `end`: wait as long as it takes.
    static constexpr int forever = -1;

    QuistorProcess(const TempDir & dir, const Setup & setup)
        : _dir(dir.path())
        , _out{dir.file(".out")}
        , _err{dir.file(".err")}
    {
        int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
        if (setup.stdio == Stdio::pipes && (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0))
            return;
        std::vector<char *> argv{const_cast<char *>(QUISTOR_BINARY)};
        for (const auto & arg : setup.args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        _pid = fork();
        if (_pid == 0)
            runChild(setup, argv, {in[0], out[1], err[1]}, {in[1], out[0], err[0]});
        if (setup.stdio != Stdio::pipes)
            return;
        for (const int fd : {in[0], out[1], err[1]})
            close(fd);
        _in = in[1];
        _out.fd = out[0];
        _err.fd = err[0];
        fcntl(_out.fd, F_SETFL, O_NONBLOCK);
        fcntl(_err.fd, F_SETFL, O_NONBLOCK);
    }
    ~QuistorProcess()
    {
        closeInput();
        if (running())
        {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        for (const int fd : {_out.fd, _err.fd})
            if (fd != -1)
                close(fd);
    }
    QuistorProcess(const QuistorProcess &) = delete;
    QuistorProcess & operator=(const QuistorProcess &) = delete;

    pid_t pid() const { return _pid; }
    bool running() { return _pid > 0 && !_ended && waitpid(_pid, &_status, WNOHANG) == 0; }

    /// Sends `signal` (none when 0) and waits up to `wait_s` seconds (or
    /// `forever`) for the end: the exit status, 128 + the signal that ended
    /// it, or -1 while it runs. Output left in a pipe is not read meanwhile:
    /// a reader that takes nothing more is a case a test may set up.
    int end(int signal = 0, int wait_s = 60)
    {
        if (signal != 0 && running())
            kill(_pid, signal);
        for (int i = 0; (wait_s == forever || i < wait_s * 100) && running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (running() || _pid <= 0)
            return -1;
        _ended = true;
        return WIFEXITED(_status) ? WEXITSTATUS(_status) : 128 + WTERMSIG(_status);
    }

    /// Waits up to `seconds` for `done` to hold (`done` reads what it needs, such as `out()`).
    template <typename Done>
    bool waitFor(Done && done, int seconds = 30)
    {
        for (int waited = 0; waited < seconds * 100; ++waited)
        {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    /// Waits up to 30 s until the service answers a connection on the
    /// socket `path`: the connected client, or none.
    std::unique_ptr<Client> connect(const std::string & path)
    {
        std::unique_ptr<Client> client;
        waitFor([&] {
            client = std::make_unique<Client>(path);
            return client->connected() || !running();
        });
        if (!client->connected())
            client.reset();
        return client;
    }

    /// What it wrote to standard output (with pipes: what no `read` took yet).
    const std::string & out() { return _out.text(); }
    /// What it wrote to standard error.
    const std::string & err() { return _err.text(); }

    /// Writes all of `bytes` to its standard input; false when that fails.
    bool send(const std::string & bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const ssize_t n = ::write(_in, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void closeInput()
    {
        if (_in != -1)
            close(_in);
        _in = -1;
    }

    /// Waits up to 30 s for output to read, without reading it.
    bool outputReady()
    {
        pollfd ready{_out.fd, POLLIN, 0};
        return !_out.buffer.empty() || poll(&ready, 1, 30000) == 1;
    }
    /// Takes output until `n` bytes arrived, it ended or `seconds` passed.
    std::string read(size_t n, int seconds = 120)
    {
        waitFor([&] { return out().size() >= n || _out.ended; }, seconds);
        return _out.take(n);
    }
    /// Takes the next line of output, waiting up to 30 s for it (empty if none came).
    std::string readLine()
    {
        size_t end = std::string::npos;
        waitFor([&] { return (end = out().find('\n')) != std::string::npos || _out.ended; });
        return end == std::string::npos ? std::string() : _out.take(end + 1);
    }

    /// The program's CPU time so far, in seconds.
    double cpuSeconds() const
    {
        const std::string stat = readFile("/proc/" + std::to_string(_pid) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 0; i < 13 && fields >> field; ++i)
            if (i >= 11)
                ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    /// Standard output or error: a file, or a pipe read as far as it goes.
    struct Output
    {
        std::string file;
        int fd = -1;
        std::string buffer{};
        bool ended = false;

        const std::string & text()
        {
            if (fd == -1)
                return buffer = readFile(file);
            char chunk[65536];
            ssize_t got;
            while ((got = ::read(fd, chunk, sizeof(chunk))) > 0)
                buffer.append(chunk, static_cast<size_t>(got));
            ended = ended || got == 0;
            return buffer;
        }
        std::string take(size_t n)
        {
            std::string taken = buffer.substr(0, n);
            buffer.erase(0, taken.size());
            return taken;
        }
    };

    /// In the child: sets up its standard streams, directory and limits, and runs quistor.
    /// It allocates nothing: the test may run threads.
    [[noreturn]] void runChild(const Setup & setup, std::vector<char *> & argv, std::array<int, 3> streams,
                               const std::array<int, 3> & parent_ends) const
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setup.stdio == Stdio::files)
            streams = {open(setup.input.c_str(), O_RDONLY), open(_out.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                       open(_err.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
        if (setup.stdio != Stdio::inherited)
            for (int i = 0; i < 3; ++i)
                if (streams[i] < 0 || dup2(streams[i], i) < 0)
                    _exit(111);
        for (const int fd : parent_ends)
            if (fd > 2)
                close(fd);
        for (const int fd : streams)
            if (fd > 2)
                close(fd);
        if (chdir(_dir.c_str()) != 0)
            _exit(111);
        const rlimit fds{setup.max_fds, setup.max_fds};
        if (setup.max_fds != 0 && setrlimit(RLIMIT_NOFILE, &fds) != 0)
            _exit(113);
        const rlimit size{setup.max_file_size, setup.max_file_size};
        if (setup.max_file_size != 0
            && (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &size) != 0))
            _exit(113);
        for (int i = 1; i <= setup.inherited_fds; ++i)
            if (dup2(0, static_cast<int>(setup.max_fds) - i) < 0)
                _exit(114);
        execv(QUISTOR_BINARY, argv.data());
        _exit(112);
    }

    std::string _dir;
    Output _out;
    Output _err;
    pid_t _pid = -1;
    int _status = 0;
    bool _ended = false;
    int _in = -1;
};

/// The options of a socket service at `path`, answering in `work_mode` and logging into `log_dir`.
inline std::vector<std::string> socketArgs(const std::string & path, const std::string & work_mode,
                                           const std::string & log_dir)
{
    return {"--protocol", "unix", "--serverUnixFile", path, "--workMode", work_mode, "--logPath", log_dir};
}

}
