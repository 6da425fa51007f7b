#pragma once

#include <memory>
#include <string>

#include "handler/sql_handler.h"
#include "handler/unix_server.h"

/// The Unix-socket front end: waits for connections on the socket in an
/// epoll loop and serves one connection at a time with a `SqlHandler`.
class SocketHandler
{
public:
    /// A client that sends nothing for this long loses its connection.
    static constexpr int DEFAULT_RECV_TIMEOUT_MS = 30000;

    SocketHandler(std::string work_mode, std::string unix_file, std::string server_ip, int server_port,
                  int recv_timeout_ms = DEFAULT_RECV_TIMEOUT_MS);
    virtual ~SocketHandler();

    SocketHandler(const SocketHandler &) = delete;
    SocketHandler & operator=(const SocketHandler &) = delete;

    /// Chooses the work mode and binds the socket; true on failure.
    bool Init();
    /// The wait loop; returns true when it fails, false when Stop ended it.
    bool Run();
    /// Ends Run from another thread after the connection being served.
    void Stop();

private:
    bool unixSocket(ServerMode mode);
    /// The wait loop itself, run on the handler's parse thread.
    bool serve();
    /// Registers `fd` for input readiness; false on failure.
    bool watch(int fd);
    /// Accepts one connection and registers it; true when registering failed.
    bool acceptConnection();
    /// Serves a ready connection, then closes it and forgets it.
    void serveConnection(int fd);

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
};

/// Runs the Unix-socket front end; returns the exit status (-1: it ended).
int DealSocket(const std::string & unix_file, const std::string & server_ip, int server_port,
               const std::string & work_mode);
