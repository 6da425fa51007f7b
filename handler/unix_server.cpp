#include "handler/unix_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "handler/async_log.h"
#include "handler/system_error.h"

namespace
{

constexpr int LISTEN_BACKLOG = 256;
/// The body of a request is read in pieces of at most this size, so the
/// memory a request takes grows with the bytes that really arrived.
constexpr uint64_t READ_CHUNK = 1 << 20;

/// Reads until `n` bytes arrived, the peer closed or a read failed.
/// Returns the count read, or -1 (errno set) when a read failed.
ssize_t readFull(int fd, void * data, size_t n)
{
    size_t done = 0;
    while (done < n)
    {
        const ssize_t got = ::read(fd, static_cast<char *>(data) + done, n - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

void logError(const char * text, int error)
{
    LOG_CRIT << text << error << ":" << systemErrorText(error);
}

}

bool removeStaleSocket(const std::string & path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISSOCK(info.st_mode))
    {
        LOG_CRIT << "unix sock file " << path << " exists and is not a socket, not removed";
        return true;
    }
    ::unlink(path.c_str());
    return false;
}

UnixServer::UnixServer(std::string sock_file) : sock_file_(std::move(sock_file))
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
    s_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s_fd_ < 0)
    {
        logError("create unix server socket failed ", errno);
        return true;
    }
    /// The socket file takes the mode of the socket, narrowed by the umask:
    /// only its owner may connect.
    ::fchmod(s_fd_, S_IRUSR | S_IWUSR);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, sock_file_.data(), sock_file_.size());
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

void UnixServer::Read(int fd, SqlHandler & handler)
{
    uint64_t length = 0;
    while (readFrame(fd, length))
    {
        /// No reply could be built (out of memory): the client learns it
        /// from the end of its connection rather than by waiting.
        if (handler.deal_sock_msg(rd_buf_, length))
            break;
        /// A reply written in part would misframe every reply after it.
        corvane::Buffer & reply = handler.result();
        if (!Write(fd, reply.data(), reply.readable()))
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

bool UnixServer::readFrame(int fd, uint64_t & length)
{
    const ssize_t got = readFull(fd, tmpBuf_, sizeof(tmpBuf_));
    if (got < 0)
    {
        logError("read unix sock failed ", errno);
        return false;
    }
    if (got < static_cast<ssize_t>(sizeof(tmpBuf_)))
        return false;

    length = static_cast<uint64_t>(tmpBuf_[0]) | static_cast<uint64_t>(tmpBuf_[1]) << 8
        | static_cast<uint64_t>(tmpBuf_[2]) << 16 | static_cast<uint64_t>(tmpBuf_[3]) << 24;
    if (length > MaxMsgLen)
    {
        LOG_CRIT << "refuse request of length " << length << ", more than max length "
                 << static_cast<uint64_t>(MaxMsgLen);
        return false;
    }
    return readBody(fd, length);
}

bool UnixServer::readBody(int fd, uint64_t length)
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
        const ssize_t got = readFull(fd, const_cast<char *>(rd_buf_.data()) + rd_buf_.readable(), piece);
        if (got < 0)
        {
            logError("read unx sock failed ", errno);
            return false;
        }
        rd_buf_.Commit(static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
        if (static_cast<uint64_t>(got) < piece)
        {
            LOG_CRIT << "read unix sock length " << done << ", but need length " << length;
            return false;
        }
    }
    return true;
}

bool UnixServer::Write(int fd, const char * data, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        const ssize_t sent = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
        {
            const int error = errno;
            LOG_CRIT << "write sock fd " << fd << " msg failed " << error << ":" << systemErrorText(error);
            LOG_CRIT << "write sock msg length " << static_cast<uint64_t>(done) << ", but need length "
                     << static_cast<uint64_t>(length);
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}
