// drovane, the binlog dump agent. With -socket_file it serves a controller on
// a Unix socket and logs to rotating files; without it, it streams the binlog
// of one server to standard output until the stream fails or the program is
// interrupted.
//
// Exit status: 0 on a clean end (interrupted by SIGINT or SIGTERM), 1 when
// the stream cannot start or fails, 2 for a bad command line.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dump/command_line.h"
#include "dump/deliver/unix_server.h"
#include "dump/dump_log.h"
#include "dump/job/binlog_parser.h"

namespace
{

// Turns SIGINT and SIGTERM into a stop request. The signals are blocked in
// every thread and taken here with sigtimedwait, so no handler runs.
class SignalWatcher
{
public:
    explicit SignalWatcher(std::stop_source stopper)
    {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        thread_ = std::jthread([this, stopper](std::stop_token done) mutable {
            const timespec tick{0, 200 * 1000 * 1000};
            while (!done.stop_requested())
            {
                if (sigtimedwait(&signals_, nullptr, &tick) > 0)
                {
                    stopper.request_stop();
                    return;
                }
            }
        });
    }

private:
    sigset_t signals_{};
    std::jthread thread_;
};

// Overwrites the password in the process's argument list so that it does not
// show in process listings once the flags are read.
void hidePassword(int argc, char ** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        char * arg = argv[i];
        if (arg[0] != '-')
            continue;
        char * name = arg + (arg[1] == '-' ? 2 : 1);
        if (std::strncmp(name, "password", 8) != 0)
            continue;
        if (name[8] == '=')
        {
            std::memset(name + 9, 'x', std::strlen(name + 9));
        }
        else if (name[8] == '\0' && i + 1 < argc)
        {
            ++i;
            std::memset(argv[i], 'x', std::strlen(argv[i]));
        }
    }
}

// Standalone output is written in large blocks; this flushes it every
// 50 ms, so a quiet stream still shows its last events at once. A pipe is
// widened to the block size, so that a reader keeping up takes each block
// without the two sides taking turns on every 64 KiB.
class OutputFlusher
{
public:
    static constexpr int kBlock = 1 << 20;

    explicit OutputFlusher(std::FILE * out) : out_(out)
    {
        std::setvbuf(out_, nullptr, _IOFBF, kBlock);
        [[maybe_unused]] int widened = ::fcntl(::fileno(out_), F_SETPIPE_SZ, kBlock); // fails harmlessly elsewhere
        try
        {
            thread_ = std::jthread([this](std::stop_token done) {
                std::mutex mu;
                std::condition_variable_any tick;
                std::unique_lock<std::mutex> lock(mu);
                while (!done.stop_requested())
                {
                    tick.wait_for(lock, done, std::chrono::milliseconds(50), [] { return false; });
                    std::fflush(out_);
                }
            });
        }
        catch (const std::system_error &)
        {
            std::setvbuf(out_, nullptr, _IOLBF, kBlock); // no flusher: every line goes out at once
        }
    }
    ~OutputFlusher()
    {
        if (thread_.joinable())
        {
            thread_.request_stop();
            thread_.join();
        }
        std::fflush(out_);
    }

private:
    std::FILE * out_;
    std::jthread thread_;
};

void printFailure(const char * what, const dump::Status & status)
{
    std::printf("Failed to %s error: %s\n", what, status.message().c_str());
    std::fflush(stdout);
}

int runStandalone(const dump::CommandLine & flags)
{
    dump::BinlogParserConfig cfg;
    cfg.Host = flags.host;
    cfg.Port = flags.port;
    cfg.User = flags.user;
    cfg.Password = flags.password;
    cfg.Serverid = flags.serverid;
    cfg.Binlogfile = flags.file;
    cfg.BinlogPos = flags.pos;
    cfg.BinlogGtid = flags.gtid;
    cfg.DumpStdout = true;
    cfg.HexBlob = false;

    std::stop_source stopper;
    SignalWatcher watcher(stopper);
    OutputFlusher flusher(stdout);
    std::unique_ptr<dump::BinlogParser> parser = dump::NewBinlogParser(cfg);
    dump::Status init = parser->Init({});
    if (!init.ok())
    {
        printFailure("init binlog parser", init);
        return 1;
    }
    dump::Status run = parser->Run(stopper.get_token(), nullptr);
    if (stopper.stop_requested())
        return 0; // interrupted: a clean end
    printFailure("run binlog parser", run);
    return 1;
}

int runSocketServer(const dump::CommandLine & flags)
{
    dump::Status logged = dump::SetUpLogger(flags.log_file_path, flags.log_file_size);
    if (!logged.ok())
    {
        printFailure("set up log files", logged);
        return 1;
    }
    std::stop_source stopper;
    SignalWatcher watcher(stopper); // before any other thread starts
    dump::UnixServer server(flags.socket_file);
    dump::Status served = server.Listen();
    if (served.ok())
    {
        std::stop_callback stopServing(stopper.get_token(), [&server] { server.Stop(); });
        served = server.Serve();
    }
    if (served.ok() && stopper.stop_requested())
        return 0; // interrupted: a clean end
    printFailure("run unix server", served);
    return 1;
}

// A descriptor 0, 1 or 2 that the program was started without would be
// taken by the next file or socket it opens, and event text or failure lines
// would then go into that. Each closed one is opened on /dev/null before
// anything else is opened.
void openClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower ones are open by now, so the lowest free descriptor is fd.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            std::_Exit(1); // nowhere safe to report it
    }
}

} // namespace

int main(int argc, char ** argv)
{
    openClosedStandardDescriptors();
    const char * program = argc > 0 ? argv[0] : "drovane";
    dump::InitLogging(program);
    std::signal(SIGPIPE, SIG_IGN); // a closed peer shows as a write error
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    dump::ParsedCommandLine parsed = dump::ParseCommandLine(args);
    hidePassword(argc, argv);
    switch (parsed.outcome)
    {
        case dump::ParsedCommandLine::Outcome::Help:
            std::fputs(dump::CommandLineUsage(program).c_str(), stdout);
            return 0;
        case dump::ParsedCommandLine::Outcome::Bad:
            std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), dump::CommandLineUsage(program).c_str());
            return 2;
        case dump::ParsedCommandLine::Outcome::Run:
            break;
    }
    return parsed.flags.socket_file.empty() ? runStandalone(parsed.flags) : runSocketServer(parsed.flags);
}
