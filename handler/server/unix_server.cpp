#include "handler/server/unix_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "handler/log/async_log.h"
#include "handler/system_error.h"

namespace
{

constexpr int LISTEN_BACKLOG = 256;
/// The body of a request is read in pieces of at most this size, so the
/// memory a request takes grows with the bytes that really arrived.
constexpr uint64_t READ_CHUNK = 1 << 20;

/// How a read of a whole piece ended.
enum class ReadEnd
{
    WHOLE,
    CLOSED,  /// the peer closed before all arrived
    STOPPED, /// a stop was asked for before all arrived
    FAILED,  /// errno tells why (ETIMEDOUT: nothing arrived for the timeout)
};

/// Reads until `n` bytes arrived; `done` counts them. Each wait for bytes
/// lasts at most `timeout_ms` (-1: no limit).
ReadEnd readFull(int fd, void * data, size_t n, size_t & done, const StopFds & stop, int timeout_ms)
{
    done = 0;
    while (done < n)
    {
        switch (waitFor(fd, POLLIN, stop, timeout_ms))
        {
            case WaitResult::STOP:
                return ReadEnd::STOPPED;
            case WaitResult::TIMEOUT:
                errno = ETIMEDOUT;
                return ReadEnd::FAILED;
            case WaitResult::FAILED:
                return ReadEnd::FAILED;
            case WaitResult::READY:
                break;
        }
        const ssize_t got = ::read(fd, static_cast<char *>(data) + done, n - done);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got < 0)
            return ReadEnd::FAILED;
        if (got == 0)
            return ReadEnd::CLOSED;
        done += static_cast<size_t>(got);
    }
    return ReadEnd::WHOLE;
}

void logError(const char * text, int error)
{
    LOG_CRIT << text << error << ":" << systemErrorText(error);
}

sockaddr_un addressOf(const std::string & path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), UnixServer::MAX_PATH_LENGTH));
    return address;
}

/// Whether a service accepts connections on the socket at `path`: only a
/// refused connection shows that none listens. False with errno set when
/// it cannot be told.
bool probeListener(const std::string & path, bool & live)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    const sockaddr_un address = addressOf(path);
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    const int error = errno;
    ::close(probe);
    /// A full backlog answers EAGAIN: a service is there, only busy.
    live = connected || error == EAGAIN || error == EINPROGRESS;
    errno = error;
    return live || error == ECONNREFUSED;
}

}

SocketPathState clearSocketPath(const std::string & path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return SocketPathState::READY;
    if (!S_ISSOCK(info.st_mode))
    {
        LOG_CRIT << "unix sock file " << path << " exists and is not a socket, not removed";
        return SocketPathState::NOT_SOCKET;
    }
    bool live = false;
    if (!probeListener(path, live))
    {
        const int error = errno;
        LOG_CRIT << "cannot tell whether a service listens on unix sock file " << path << ", not removed " << error
                 << ":" << systemErrorText(error);
        return SocketPathState::UNKNOWN;
    }
    if (live)
    {
        LOG_CRIT << "unix sock file " << path << " is in use by a running service, not removed";
        return SocketPathState::IN_USE;
    }
    ::unlink(path.c_str());
    return SocketPathState::READY;
}

UnixServer::UnixServer(std::string sock_file, int recv_timeout_ms)
    : sock_file_(std::move(sock_file))
    , recv_timeout_ms_(recv_timeout_ms)
{ }

UnixServer::~UnixServer()
{
    if (s_fd_ != -1)
        ::close(s_fd_);
}

bool UnixServer::Init()
{
    if (sock_file_.size() > MAX_PATH_LENGTH)
    {
        LOG_CRIT << "unix sock file " << sock_file_ << " is longer than " << static_cast<uint64_t>(MAX_PATH_LENGTH)
                 << " bytes";
        return true;
    }
    path_state_ = clearSocketPath(sock_file_);
    if (path_state_ != SocketPathState::READY)
        return true;
    /// Non-blocking: a connection that goes away between the readiness
    /// and the accept must not block the wait loop.
    s_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s_fd_ < 0)
    {
        logError("create unix server socket failed ", errno);
        return true;
    }
    /// The socket file takes the mode of the socket, narrowed by the umask:
    /// only its owner may connect.
    ::fchmod(s_fd_, S_IRUSR | S_IWUSR);

    const sockaddr_un address = addressOf(sock_file_);
    if (::bind(s_fd_, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
    {
        const int error = errno;
        LOG_CRIT << "bind unix sock file " << sock_file_ << " failed " << error << ":" << systemErrorText(error);
        return true;
    }
    if (::listen(s_fd_, LISTEN_BACKLOG) != 0)
    {
        logError("listen unix sock file failed ", errno);
        return true;
    }
    return false;
}

void UnixServer::Read(int fd, SqlHandler & handler, const StopFds & stop)
{
    uint64_t length = 0;
    while (readFrame(fd, length, stop))
    {
        /// No reply could be built (out of memory): the client learns it
        /// from the end of its connection rather than by waiting.
        if (handler.deal_sock_msg(rd_buf_, length))
            break;
        /// A reply written in part would misframe every reply after it.
        corvane::Buffer & reply = handler.result();
        if (!Write(fd, reply.data(), reply.readable(), stop))
            break;
        releaseLargeBuffers(handler);
    }
    /// Also after a request cut short, refused or left without a reply.
    releaseLargeBuffers(handler);
}

void UnixServer::releaseLargeBuffers(SqlHandler & handler)
{
    /// One large request does not keep its memory for the life of the service.
    if (rd_buf_.capacity() > SqlHandler::KEPT_BUFFER_CAPACITY)
        rd_buf_ = corvane::Buffer();
    handler.releaseLargeReply();
}

bool UnixServer::readFrame(int fd, uint64_t & length, const StopFds & stop)
{
    size_t got = 0;
    const ReadEnd end = readFull(fd, tmpBuf_, sizeof(tmpBuf_), got, stop, recv_timeout_ms_);
    if (end == ReadEnd::FAILED)
        logError("read unix sock failed ", errno);
    if (end == ReadEnd::STOPPED && got > 0)
        LOG_INFO << "stop asked, request cut short dropped";
    if (end != ReadEnd::WHOLE)
        return false;

    length = static_cast<uint64_t>(tmpBuf_[0]) | static_cast<uint64_t>(tmpBuf_[1]) << 8
        | static_cast<uint64_t>(tmpBuf_[2]) << 16 | static_cast<uint64_t>(tmpBuf_[3]) << 24;
    if (length > MaxMsgLen)
    {
        LOG_CRIT << "refuse request of length " << length << ", more than max length "
                 << static_cast<uint64_t>(MaxMsgLen);
        return false;
    }
    return readBody(fd, length, stop);
}

bool UnixServer::readBody(int fd, uint64_t length, const StopFds & stop)
{
    rd_buf_.Reset();
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t piece = std::min(READ_CHUNK, length - done);
        /// Room for the piece and for the NUL byte the handler appends.
        if (!rd_buf_.Reserve(piece + 1))
        {
            LOG_CRIT << "reserve len " << length << " memory failed";
            return false;
        }
        size_t got = 0;
        const ReadEnd end
            = readFull(fd, const_cast<char *>(rd_buf_.data()) + rd_buf_.readable(), piece, got, stop, recv_timeout_ms_);
        rd_buf_.Commit(got);
        done += got;
        switch (end)
        {
            case ReadEnd::WHOLE:
                break;
            case ReadEnd::FAILED:
                logError("read unx sock failed ", errno);
                return false;
            case ReadEnd::STOPPED:
                LOG_INFO << "stop asked, request cut short dropped";
                return false;
            case ReadEnd::CLOSED:
                LOG_CRIT << "read unix sock length " << done << ", but need length " << length;
                return false;
        }
    }
    return true;
}

bool UnixServer::Write(int fd, const char * data, size_t length, const StopFds & stop)
{
    size_t done = 0;
    if (writeWhole(fd, data, length, true, stop, recv_timeout_ms_, done))
        return true;
    const int error = errno;
    LOG_CRIT << "write sock fd " << fd << " msg failed " << error << ":" << systemErrorText(error);
    LOG_CRIT << "write sock msg length " << static_cast<uint64_t>(done) << ", but need length "
             << static_cast<uint64_t>(length);
    return false;
}
