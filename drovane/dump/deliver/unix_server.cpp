/*
 * Serves controllers over a Unix stream socket. Listen makes room for the socket file and binds
 * it, then Serve polls the listening socket together with two eventfds: one that Stop signals, and
 * one that each connection thread signals as it ends. Each accepted connection gets a DumpManager
 * run on its own thread and held in conns_; reapConnections joins and erases an entry once its
 * done flag is set. Listen must succeed before Serve. The destructor stops the loop, shuts down
 * and joins every connection, and removes the socket file only while its device and inode match
 * the file Listen created.
 */
#include "dump/deliver/unix_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dump/dump_log.h"

namespace dump
{
namespace
{

Status systemError(const std::string & what)
{
    return Status::Errno(what, errno);
}

// Whether a process accepts connections on the socket at `path`: only a
// refused connection shows that nobody listens (a stale socket).
Status probeListener(const std::string & path, bool & live)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy is cut one byte short, so the last byte of the zeroed sun_path stays a terminator.
    std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe.valid())
        return systemError("socket");
    // The probe is non-blocking, so connect either succeeds or reports EAGAIN or EINPROGRESS
    // instead of waiting for an accept; each of these shows that a listener exists.
    if (::connect(probe.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 || errno == EAGAIN
        || errno == EINPROGRESS)
    {
        live = true;
        return Status::Ok();
    }
    if (errno == ECONNREFUSED)
    {
        live = false;
        return Status::Ok();
    }
    // Any other failure, such as a permission error, leaves it unknown whether a service listens,
    // so the file is kept and listening fails.
    return systemError("listen unix " + path + ": cannot tell whether a service listens on it");
}

// Makes room for the socket: a stale socket file is removed; a socket that a
// live service listens on, and anything that is not a socket, are refused and
// left alone.
Status removeOldSocket(const std::string & path)
{
    struct stat st;
    // lstat rather than stat: a symlink at the path is seen as a non-socket and refused, not
    // followed.
    if (::lstat(path.c_str(), &st) != 0)
    {
        return errno == ENOENT ? Status::Ok() : systemError("stat " + path);
    }
    if (!S_ISSOCK(st.st_mode))
        return Status::Error("listen unix " + path + ": the path exists and is not a socket");
    bool live = false;
    Status probed = probeListener(path, live);
    if (!probed.ok())
        return probed;
    if (live)
        return Status::Error("listen unix " + path + ": another process is listening on it");
    // The file is unlinked only after the probe was refused, so a live service's socket is never
    // removed here.
    if (::unlink(path.c_str()) != 0)
        return systemError("remove old socket " + path);
    return Status::Ok();
}

// Accept failures that leave the listening socket usable.
bool isTransientAcceptError(int err)
{
    // ECONNABORTED and EPROTO concern one pending peer only; EAGAIN means the non-blocking
    // listener had nothing to accept after all.
    return err == EINTR || err == EAGAIN || err == EWOULDBLOCK || err == ECONNABORTED || err == EPROTO;
}

// Out of descriptors or memory: worth waiting for, not worth dying for.
bool isResourceAcceptError(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

} // namespace

UnixServer::UnixServer(std::string sockFile, std::shared_ptr<DumpJobFactory> jobs, DumpManager::Options options)
    : sockFile_(std::move(sockFile))
    , jobs_(std::move(jobs))
    , options_(options)
{ }

UnixServer::~UnixServer()
{
    // Stop wakes a loop that may still run on another thread; shutting the managers down lets
    // their Run calls return, so the joins in reapConnections(true) can finish.
    Stop();
    for (Connection & c : conns_)
        c.manager->Shutdown();
    reapConnections(true);
    struct stat st;
    // The device and inode check keeps the destructor from unlinking a file that something else
    // put at the path after Listen.
    if (listenFd_.valid() && ::lstat(sockFile_.c_str(), &st) == 0 && st.st_dev == sockDev_ && st.st_ino == sockIno_)
    {
        ::unlink(sockFile_.c_str());
    }
}

Status UnixServer::Run()
{
    Status listening = Listen();
    if (!listening.ok())
        return listening;
    return Serve();
}

Status UnixServer::Listen()
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for a terminating zero inside sun_path, which addr{} has already zeroed.
    if (sockFile_.empty() || sockFile_.size() >= sizeof addr.sun_path)
    {
        return Status::Error("listen unix " + sockFile_ + ": the path must have 1 to "
                             + std::to_string(sizeof addr.sun_path - 1) + " bytes");
    }
    std::memcpy(addr.sun_path, sockFile_.data(), sockFile_.size());

    // The eventfds are made before the file system is touched, so failing here leaves any existing
    // socket file in place.
    wakeFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    reapFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeFd_.valid() || !reapFd_.valid())
        return systemError("eventfd");
    Status removed = removeOldSocket(sockFile_);
    if (!removed.ok())
        return removed;

    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return systemError("socket");
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
    {
        return systemError("listen unix " + sockFile_);
    }
    // Nobody can connect before listen(), so tightening the mode here leaves
    // no window in which others could reach the socket.
    struct stat st;
    // The lstat after chmod records the device and inode of the file bind created; the destructor
    // compares them before unlinking.
    if (::chmod(sockFile_.c_str(), 0600) != 0 || ::lstat(sockFile_.c_str(), &st) != 0)
    {
        // The error is built before unlink runs, so unlink's errno cannot replace the one being
        // reported.
        Status failed = systemError("listen unix " + sockFile_);
        ::unlink(sockFile_.c_str());
        return failed;
    }
    if (::listen(fd.get(), SOMAXCONN) != 0)
    {
        Status failed = systemError("listen unix " + sockFile_);
        ::unlink(sockFile_.c_str());
        return failed;
    }
    sockDev_ = st.st_dev;
    sockIno_ = st.st_ino;
    listenFd_ = std::move(fd);
    return Status::Ok();
}

Status UnixServer::Serve()
{
    if (!listenFd_.valid())
        return Status::Error("unix server is not listening");
    return serverLoop();
}

void UnixServer::Stop()
{
    if (!wakeFd_.valid())
        return;
    uint64_t one = 1;
    // A failed write is ignored; any earlier write has already left the counter nonzero and the
    // eventfd readable.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_.get(), &one, sizeof one);
}

Status UnixServer::serverLoop()
{
    for (;;)
    {
        // Rebuilt on each pass because poll overwrites revents; the timeout of -1 waits until one
        // of the three descriptors is ready or a signal arrives.
        pollfd fds[3] = {{listenFd_.get(), POLLIN, 0}, {wakeFd_.get(), POLLIN, 0}, {reapFd_.get(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return systemError("poll");
        }
        // Checked before accept, so Stop ends the loop even with connections waiting. The wake
        // count is never read back, so after one Stop every later pass returns here at once.
        if (fds[1].revents != 0)
            return Status::Ok();
        if (fds[2].revents != 0)
        {
            uint64_t ended;
            // Reading resets the eventfd counter, so one read covers any number of connections
            // that ended since the last pass.
            [[maybe_unused]] ssize_t n = ::read(reapFd_.get(), &ended, sizeof ended);
            reapConnections(false);
        }
        if (fds[0].revents == 0)
            continue;

        // The accepted socket is left in blocking mode (no SOCK_NONBLOCK), unlike the listening
        // socket.
        UniqueFd conn(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.valid())
        {
            int err = errno;
            if (isTransientAcceptError(err))
                continue;
            if (!isResourceAcceptError(err))
                return Status::Errno("accept", err);
            DLOG_ERROR("accept failed {}, retrying", ErrnoText(err));
            // Ended connections are reaped to free descriptors; the 100 ms back-off then waits on
            // the wake eventfd alone, so Stop still ends the loop while accepts keep failing.
            reapConnections(false);
            pollfd wake{wakeFd_.get(), POLLIN, 0};
            if (::poll(&wake, 1, 100) > 0)
                return Status::Ok();
            continue;
        }
        // Reaping before the count frees the slots of ended connections: with 16 entries of which
        // 2 are done, the new connection is served.
        reapConnections(false);
        if (conns_.size() >= kMaxConnections)
        {
            DLOG_ERROR("refused a controller connection: {} connections are open already", conns_.size());
            continue; // closes it
        }
        startConnection(std::move(conn));
    }
}

void UnixServer::startConnection(UniqueFd conn)
{
    // conns_ is a std::list, so the reference c that the thread captures stays valid while other
    // entries are added and erased.
    Connection & c = conns_.emplace_back();
    c.manager = std::make_unique<DumpManager>(std::move(conn), jobs_, options_);
    try
    {
        // done is set before the eventfd write, so when the loop reads the reap signal,
        // reapConnections(false) already sees this entry as finished.
        c.task = std::thread([&c, reap = reapFd_.get()] {
            c.manager->Run();
            c.done = true;
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(reap, &one, sizeof one);
        });
    }
    catch (const std::system_error & e)
    {
        DLOG_ERROR("cannot serve a connection: {}", e.what());
        // std::thread's constructor throws system_error when no thread can start; the entry is
        // then removed before any thread refers to it.
        conns_.pop_back(); // closes the connection
    }
}

// Joins the threads of ended connections (of all connections when `all`).
void UnixServer::reapConnections(bool all)
{
    // With all false, only entries whose done is set are joined; their threads have left Run and
    // at most still write the eventfd. With all true, each join waits until that connection's Run
    // returns.
    for (auto it = conns_.begin(); it != conns_.end();)
    {
        if (!all && !it->done)
        {
            ++it;
            continue;
        }
        if (it->task.joinable())
            it->task.join();
        it = conns_.erase(it);
    }
}

} // namespace dump
