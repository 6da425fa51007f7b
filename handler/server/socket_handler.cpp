#include "handler/server/socket_handler.h"

#include <dirent.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>

#include "handler/log/async_log.h"
#include "handler/system_error.h"

namespace
{

constexpr int EPOLL_SIZE = 1024;

ServerMode modeNamed(const std::string & work_mode)
{
    if (work_mode == "parserSql")
        return S_Parser;
    if (work_mode == "rewriteSql")
        return S_Rewrite;
    return S_Unknown;
}

void logError(const char * text, int error)
{
    LOG_CRIT << text << error << ":" << systemErrorText(error);
}

/// The descriptors the process has open (-1 when it cannot tell).
int openDescriptors()
{
    DIR * dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    /// readdir is safe on a stream that no other thread reads.
    while (const dirent * entry = ::readdir(dir)) // NOLINT(concurrency-mt-unsafe)
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    /// Less the one that lists them.
    return count - 1;
}

/// How many connections may be open at once, so that the reserved
/// descriptors stay free below the limit (at least one connection).
size_t connectionLimit()
{
    rlimit limit{};
    const int in_use = openDescriptors();
    if (in_use < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    const rlim_t kept = static_cast<rlim_t>(in_use) + SocketHandler::RESERVED_DESCRIPTORS;
    return limit.rlim_cur > kept ? static_cast<size_t>(limit.rlim_cur - kept) : 1;
}

/// Accept failures that the pending connection itself caused: it is gone,
/// and accepting goes on at once.
bool connectionGone(int error)
{
    return error == ECONNABORTED || error == EPROTO;
}

/// Why the service leaves what stands at its socket path alone, for
/// standard error (null: nothing stands in its way there).
const char * pathRefusal(SocketPathState state)
{
    switch (state)
    {
        case SocketPathState::IN_USE:
            return "is in use by a running service";
        case SocketPathState::NOT_SOCKET:
            return "exists and is not a socket";
        case SocketPathState::UNKNOWN:
            return "is a socket of which it cannot be told whether a service listens on it";
        case SocketPathState::READY:
            break;
    }
    return nullptr;
}

/// Whether the client of `fd` has sent a byte or closed (anything to serve).
bool hasInput(int fd)
{
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0;
}

}

uint64_t ReportThrottle::note(Clock::time_point now)
{
    ++unreported_;
    if (reported_ && now - last_report_ < interval_)
        return 0;
    reported_ = true;
    last_report_ = now;
    return take();
}

uint64_t ReportThrottle::take()
{
    const uint64_t count = unreported_;
    unreported_ = 0;
    return count;
}

SocketHandler::SocketHandler(std::string work_mode, std::string unix_file, std::string server_ip, int server_port,
                             int recv_timeout_ms)
    : work_mode_(std::move(work_mode))
    , unix_file_(std::move(unix_file))
    , server_ip_(std::move(server_ip))
    , server_port_(server_port)
    , recv_timeout_ms_(recv_timeout_ms)
{
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stop_.add(stop_fd_);
}

SocketHandler::~SocketHandler()
{
    for (const auto & connection : connections_)
        ::close(connection.first);
    unix_serv_.reset();
    sql_hdl_.reset();
    if (epoll_fd_ != -1)
        ::close(epoll_fd_);
    if (stop_fd_ != -1)
        ::close(stop_fd_);
}

bool SocketHandler::Init()
{
    const ServerMode mode = modeNamed(work_mode_);
    if (unix_file_.empty())
    {
        LOG_CRIT << "unix sock file is empty";
        return true;
    }
    return unixSocket(mode);
}

bool SocketHandler::unixSocket(ServerMode mode)
{
    sql_hdl_ = std::make_shared<SqlHandler>(mode, true);
    unix_serv_ = std::make_shared<UnixServer>(unix_file_, recv_timeout_ms_);
    return unix_serv_->Init();
}

bool SocketHandler::watch(int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0;
}

void SocketHandler::Stop()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_fd_, &one, sizeof(one));
}

bool SocketHandler::Run()
{
    if (!sql_hdl_ || !unix_serv_ || unix_serv_->fd() < 0)
        return true;
    /// The whole loop runs on the handler's parse thread: each request is
    /// parsed where it is read, without a hand-off.
    bool failed = true;
    sql_hdl_->runOnParseThread([&] { failed = serve(); });
    return failed;
}

bool SocketHandler::serve()
{
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0)
    {
        logError("creat epoll fd failed ", errno);
        return true;
    }
    for (size_t i = 0; i < stop_.size(); ++i)
        if (!watch(stop_[i]))
        {
            logError("add stop fd to epoll failed ", errno);
            return true;
        }
    if (!watch(unix_serv_->fd()))
    {
        logError("add unix sock fd to epoll failed ", errno);
        return true;
    }
    accepting_ = true;
    max_connections_ = connectionLimit();
    epoll_event events[EPOLL_SIZE];
    while (true)
    {
        const int ready = ::epoll_wait(epoll_fd_, events, EPOLL_SIZE, nextWaitMs(Clock::now()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
        {
            logError("epoll wait failed ", errno);
            return true;
        }
        for (int i = 0; i < ready; ++i)
        {
            if (stop_.pending())
                return false;
            const int fd = events[i].data.fd;
            if (fd == unix_serv_->fd())
            {
                if (acceptConnection())
                    return true;
            }
            else if (connections_.count(fd))
                serveConnection(fd);
        }
        const Clock::time_point now = Clock::now();
        closeIdleConnections(now);
        if (!accepting_ && now >= accept_retry_at_)
            resumeAccepting();
    }
}

int SocketHandler::nextWaitMs(Clock::time_point now)
{
    /// Entries of connections served meanwhile need no wake-up.
    while (!waiting_.empty())
    {
        const auto found = connections_.find(waiting_.front().fd);
        if (found != connections_.end() && found->second == waiting_.front().serial)
            break;
        waiting_.pop_front();
    }
    Clock::time_point next = accepting_ ? Clock::time_point::max() : accept_retry_at_;
    if (!waiting_.empty())
        next = std::min(next, waiting_.front().idle_at);
    return msUntil(next, now);
}

bool SocketHandler::acceptConnection()
{
    const int fd = ::accept4(unix_serv_->fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
    {
        acceptFailed(errno);
        return false;
    }
    if (const uint64_t missed = accept_failures_.take())
        LOG_CRIT << "accept connect works again after " << missed << " more failures";
    if (!watch(fd))
    {
        const int error = errno;
        LOG_CRIT << "add socket " << fd << " to epoll failed " << error << ":" << systemErrorText(error);
        ::close(fd);
        /// Out of memory or of epoll watches: rest like a failed accept.
        if (error != ENOMEM && error != ENOSPC)
            return true;
        pauseAccepting(Clock::now() + std::chrono::milliseconds(ACCEPT_RETRY_MS));
        return false;
    }
    const Clock::time_point now = Clock::now();
    connections_[fd] = next_serial_;
    /// Without a receive timeout no connection is closed for idling: nothing to wake up for.
    if (recv_timeout_ms_ >= 0)
        waiting_.push_back({fd, next_serial_, now + std::chrono::milliseconds(recv_timeout_ms_)});
    ++next_serial_;
    if (connections_.size() >= max_connections_)
    {
        if (const uint64_t count = descriptor_pauses_.note(now))
            LOG_CRIT << "connections reach the descriptor limit, accepting rests until one closes (" << count
                     << " times since the last report)";
        pauseAccepting(Clock::time_point::max());
    }
    return false;
}

void SocketHandler::acceptFailed(int error)
{
    if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK)
        return;
    const Clock::time_point now = Clock::now();
    if (const uint64_t count = accept_failures_.note(now))
        LOG_CRIT << "accept connect failed " << error << ":" << systemErrorText(error) << " (" << count
                 << " failures since the last report)";
    /// Anything else (out of descriptors or memory above all) would fail
    /// again at once while the connection waits: rest instead of spinning.
    if (!connectionGone(error))
        pauseAccepting(now + std::chrono::milliseconds(ACCEPT_RETRY_MS));
}

void SocketHandler::pauseAccepting(Clock::time_point retry_at)
{
    accept_retry_at_ = retry_at;
    if (!accepting_)
        return;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, unix_serv_->fd(), nullptr);
    accepting_ = false;
}

void SocketHandler::resumeAccepting()
{
    if (accepting_)
        return;
    if (!watch(unix_serv_->fd()))
    {
        logError("add unix sock fd to epoll failed ", errno);
        accept_retry_at_ = Clock::now() + std::chrono::milliseconds(ACCEPT_RETRY_MS);
        return;
    }
    accepting_ = true;
    accept_retry_at_ = Clock::time_point::max();
}

void SocketHandler::serveConnection(int fd)
{
    unix_serv_->Read(fd, *sql_hdl_, stop_);
    closeConnection(fd);
}

void SocketHandler::closeConnection(int fd)
{
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    connections_.erase(fd);
    /// A descriptor is free again.
    resumeAccepting();
}

void SocketHandler::closeIdleConnections(Clock::time_point now)
{
    if (recv_timeout_ms_ < 0)
        return;
    while (!waiting_.empty() && waiting_.front().idle_at <= now)
    {
        const Waiting oldest = waiting_.front();
        waiting_.pop_front();
        const auto found = connections_.find(oldest.fd);
        /// Served already, or sent its request and only waits for its turn.
        if (found == connections_.end() || found->second != oldest.serial || hasInput(oldest.fd))
            continue;
        LOG_INFO << "close socket " << oldest.fd << ", nothing received for " << recv_timeout_ms_ << " ms";
        closeConnection(oldest.fd);
    }
}

int DealSocket(const std::string & unix_file, const std::string & server_ip, int server_port,
               const std::string & work_mode, int stop_fd)
{
    /// A client that goes away while its reply is written must not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    SocketHandler handler(work_mode, unix_file, server_ip, server_port);
    handler.stopOn(stop_fd);
    if (handler.Init())
    {
        const char * refusal = pathRefusal(handler.pathState());
        if (!refusal)
            return -1;
        std::fprintf(stderr, "quistor: unix sock file %s %s; not started\n", unix_file.c_str(), refusal);
        return 1;
    }
    return handler.Run() ? -1 : 0;
}
