#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "handler/server/interruptible_io.h"
#include "handler/sql_handler.h"
#include "handler/server/unix_server.h"

/// Counts a repeated failure and tells when to report it: the first at
/// once, later ones at most once per interval, as a count.
class ReportThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ReportThrottle(Clock::duration interval = std::chrono::seconds(1)) : interval_(interval) { }

    /// Counts one failure; returns how many to report now (0: not yet).
    uint64_t note(Clock::time_point now);
    /// Takes the count not reported yet.
    uint64_t take();

private:
    Clock::duration interval_;
    Clock::time_point last_report_{};
    bool reported_ = false;
    uint64_t unreported_ = 0;
};

/// The Unix-socket front end: waits for connections on the socket in an
/// epoll loop and serves one connection at a time with a `SqlHandler`.
///
/// Connections wait for their turn accepted; one that sends nothing for the
/// receive timeout is closed by the loop. The loop never spins on the
/// listening socket: it stops watching it while accepting fails for want of
/// descriptors or memory, and while the connections take all descriptors
/// but a few below the limit (kept for the service's own files, such as
/// the next log file).
class SocketHandler
{
public:
    /// A client that sends nothing for this long loses its connection.
    static constexpr int DEFAULT_RECV_TIMEOUT_MS = 30000;
    /// Descriptors kept free below the limit for the service's own use.
    static constexpr int RESERVED_DESCRIPTORS = 8;
    /// How long accepting rests after it failed for want of resources.
    static constexpr int ACCEPT_RETRY_MS = 100;

    SocketHandler(std::string work_mode, std::string unix_file, std::string server_ip, int server_port,
                  int recv_timeout_ms = DEFAULT_RECV_TIMEOUT_MS);
    virtual ~SocketHandler();

    SocketHandler(const SocketHandler &) = delete;
    SocketHandler & operator=(const SocketHandler &) = delete;

    /// Chooses the work mode and binds the socket; true on failure.
    bool Init();
    /// After a failed Init: whether a live service listens at the socket path.
    bool pathInUse() const { return unix_serv_ && unix_serv_->pathInUse(); }
    /// After Init: what stood at the socket path (READY unless Init failed there).
    SocketPathState pathState() const { return unix_serv_ ? unix_serv_->pathState() : SocketPathState::READY; }
    /// The wait loop; returns true when it fails, false when a stop ended it.
    bool Run();
    /// Ends Run from another thread, after the reply in hand.
    void Stop();
    /// Run also ends, after the reply in hand, once `fd` turns readable.
    void stopOn(int fd) { stop_.add(fd); }

private:
    using Clock = std::chrono::steady_clock;

    /// An accepted connection in the order of accepting, which is the order
    /// of the moments it counts as idle.
    struct Waiting
    {
        int fd;
        uint64_t serial;
        Clock::time_point idle_at;
    };

    bool unixSocket(ServerMode mode);
    /// The wait loop itself, run on the handler's parse thread.
    bool serve();
    /// Registers `fd` for input readiness; false on failure.
    bool watch(int fd);
    /// Accepts one connection and registers it; true when the loop must end.
    bool acceptConnection();
    /// Counts and reports a failed accept; rests accepting when it may recur at once.
    void acceptFailed(int error);
    /// Stops watching the listening socket until a connection closes or,
    /// for a failure, until `retry_at`.
    void pauseAccepting(Clock::time_point retry_at);
    void resumeAccepting();
    /// Serves a ready connection, then closes it.
    void serveConnection(int fd);
    void closeConnection(int fd);
    /// Closes the waiting connections that sent nothing within the receive timeout.
    void closeIdleConnections(Clock::time_point now);
    /// The wait of the loop until its next timed duty (-1: none).
    int nextWaitMs(Clock::time_point now);

    std::string work_mode_;
    std::string unix_file_;
    std::string server_ip_;
    int server_port_;
    int epoll_fd_ = -1;
    SqlHandlerPtr sql_hdl_;
    UnixServerPtr unix_serv_;
    int recv_timeout_ms_;
    /// Written by Stop; watched by the wait loop.
    int stop_fd_ = -1;
    StopFds stop_;

    bool accepting_ = false;
    Clock::time_point accept_retry_at_ = Clock::time_point::max();
    ReportThrottle accept_failures_;
    ReportThrottle descriptor_pauses_;
    std::unordered_map<int, uint64_t> connections_;
    std::deque<Waiting> waiting_;
    uint64_t next_serial_ = 0;
    /// Connections open at once before accepting rests (counted when Run starts).
    size_t max_connections_ = SIZE_MAX;
};

/// Runs the Unix-socket front end, which also stops once `stop_fd` (when
/// not -1) turns readable; returns the exit status: 0 after a stop, 1 when
/// another service listens at the socket path or something that is not a
/// socket stands there (told on standard error), -1 on any other failure.
int DealSocket(const std::string & unix_file, const std::string & server_ip, int server_port,
               const std::string & work_mode, int stop_fd = -1);
