/*
 * Runs the socket front end. It maps the work-mode name to a handler mode, prepares the Unix
 * listening socket, then runs one epoll loop that watches the listening socket, an eventfd for
 * stop requests, and every accepted connection. Init must succeed before Run, and Run executes the
 * loop on the handler's parse thread. A readable connection is served by UnixServer::Read until it
 * ends, then removed from epoll and closed, so connections are served one at a time. Stop writes
 * to the eventfd, and the loop then returns without failure.
 */
#include "handler/socket_handler.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "handler/async_log.h"
#include "handler/system_error.h"

namespace
{

constexpr int EPOLL_SIZE = 1024;

// Any name other than the two known ones yields S_Unknown; no error is raised here.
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

/// Limits how long one read or write on a connection may wait.
void setTimeouts(int fd, int timeout_ms)
{
    // Splits milliseconds into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    timeval limit{};
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = (timeout_ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

}

SocketHandler::SocketHandler(std::string work_mode, std::string unix_file, std::string server_ip, int server_port,
                             int recv_timeout_ms)
    : work_mode_(std::move(work_mode))
    , unix_file_(std::move(unix_file))
    , server_ip_(std::move(server_ip))
    , server_port_(server_port)
    , recv_timeout_ms_(recv_timeout_ms)
{
    // The counter starts at zero; if creation fails, stop_fd_ stays -1 and serve does not watch
    // it.
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SocketHandler::~SocketHandler()
{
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
    // The handler is created before the path is checked, so it exists even when Init fails.
    sql_hdl_ = std::make_shared<SqlHandler>(mode, true);
    if (removeStaleSocket(unix_file_))
        return true;
    unix_serv_ = std::make_shared<UnixServer>(unix_file_);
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
    // Adding 1 to the counter makes the eventfd readable, which wakes epoll_wait in serve; the
    // write result is ignored.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_fd_, &one, sizeof(one));
}

bool SocketHandler::Run()
{
    if (!sql_hdl_ || !unix_serv_)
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
    if (!watch(unix_serv_->fd()) || (stop_fd_ != -1 && !watch(stop_fd_)))
    {
        logError("add unix sock fd to epoll failed ", errno);
        return true;
    }
    epoll_event events[EPOLL_SIZE];
    while (true)
    {
        // A timeout of -1 waits without limit; an interrupted wait is retried.
        const int ready = ::epoll_wait(epoll_fd_, events, EPOLL_SIZE, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
        {
            logError("epoll wait failed ", errno);
            return true;
        }
        for (int i = 0; i < ready; ++i)
        {
            const int fd = events[i].data.fd;
            // A stop ends the loop at once, and any events after it in the batch are not handled.
            if (fd == stop_fd_)
                return false;
            if (fd == unix_serv_->fd())
            {
                // A failed accept4 is only logged, but a connection that cannot be watched ends
                // the service.
                if (acceptConnection())
                    return true;
            }
            else
                serveConnection(fd);
        }
    }
}

bool SocketHandler::acceptConnection()
{
    const int fd = ::accept4(unix_serv_->fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
    {
        logError("accept connect failed ", errno);
        return false;
    }
    setTimeouts(fd, recv_timeout_ms_);
    if (!watch(fd))
    {
        const int error = errno;
        LOG_CRIT << "add socket " << fd << " to epoll failed " << error << ":" << systemErrorText(error);
        ::close(fd);
        return true;
    }
    return false;
}

void SocketHandler::serveConnection(int fd)
{
    // Read returns only when the connection's service ends, so other ready connections wait their
    // turn; the fd leaves epoll before it is closed.
    unix_serv_->Read(fd, *sql_hdl_);
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
}

int DealSocket(const std::string & unix_file, const std::string & server_ip, int server_port,
               const std::string & work_mode)
{
    /// A client that goes away while its reply is written must not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    SocketHandler handler(work_mode, unix_file, server_ip, server_port);
    if (handler.Init())
        return -1;
    // A failed Init or Run maps to -1, a clean stop to 0.
    return handler.Run() ? -1 : 0;
}
