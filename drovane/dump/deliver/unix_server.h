#pragma once
// The agent's Unix-socket server (socket mode): listens on `sockFile` and
// serves every accepted controller connection with its own DumpManager on
// its own thread, at most kMaxConnections at once: a connection beyond them
// is closed at once and logged. A connection's thread is joined as soon as
// the connection ends.
//
// The socket file is created for its owner only (0600). An existing file at
// the path is replaced only when it is a stale socket (connecting to it is
// refused); a socket that another process listens on, anything that is not a
// socket and a path too long for a socket address are errors.

#include <sys/types.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dump/deliver/dump_manager.h"
#include "dump/encode/frame.h"
#include "dump/status.h"

namespace dump
{

class UnixServer
{
public:
    static constexpr size_t kMaxConnections = 16;

    explicit UnixServer(std::string sockFile, std::shared_ptr<DumpJobFactory> jobs = BinlogParserJobs(),
                        DumpManager::Options options = {});
    // Stops serving, ends every connection and joins its threads, and removes
    // the socket file if it is still the one this server created.
    ~UnixServer();
    UnixServer(const UnixServer &) = delete;
    UnixServer & operator=(const UnixServer &) = delete;

    // Listens and accepts until Stop or an accept failure; returns the error
    // that ended it (Ok after Stop).
    Status Run();

    // The two halves of Run: Listen creates the socket, Serve accepts.
    Status Listen();
    Status Serve();

    // Any thread: makes Serve return.
    void Stop();

private:
    struct Connection
    {
        std::unique_ptr<DumpManager> manager;
        std::thread task;
        std::atomic<bool> done{false};
    };

    Status serverLoop();
    void startConnection(UniqueFd conn);
    void reapConnections(bool all);

    std::string sockFile_;
    std::shared_ptr<DumpJobFactory> jobs_;
    DumpManager::Options options_;
    UniqueFd listenFd_;
    UniqueFd wakeFd_; // an eventfd that Stop signals
    UniqueFd reapFd_; // an eventfd that every ending connection signals
    dev_t sockDev_ = 0;
    ino_t sockIno_ = 0;
    std::list<Connection> conns_;
};

} // namespace dump
