#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "handler/buffer.h"
#include "handler/server/interruptible_io.h"
#include "handler/sql_handler.h"

/// What stands at a socket path before a service binds there.
enum class SocketPathState
{
    READY,      /// nothing, or a stale socket that was removed
    IN_USE,     /// a socket on which a live service accepts connections
    NOT_SOCKET, /// something that is not a socket (a symbolic link is not followed)
    UNKNOWN,    /// a socket of which it cannot be told whether a service listens
};

/// The listening Unix stream socket of the socket front end and the service
/// of one connection: length-framed requests in, the handler's replies out.
///
/// Request frame: a 32-bit little-endian length L, then L bytes (the flavour
/// byte and the SQL text). The reply is the handler's result, unchanged.
class UnixServer
{
public:
    /// The longest socket path an address holds (without its NUL byte).
    static constexpr size_t MAX_PATH_LENGTH = 107;

    /// `recv_timeout_ms`: how long a connection may send nothing, and a
    /// reply wait for room, before the connection is given up (-1: no limit).
    explicit UnixServer(std::string sock_file, int recv_timeout_ms = -1);
    virtual ~UnixServer();

    UnixServer(const UnixServer &) = delete;
    UnixServer & operator=(const UnixServer &) = delete;

    /// Makes room at the socket path, then creates, binds and listens on the
    /// socket (non-blocking); true on failure (logged).
    bool Init();
    /// After Init: what stood at the path (READY unless Init failed there).
    SocketPathState pathState() const { return path_state_; }
    /// After a failed Init: whether a live service listens at the path.
    bool pathInUse() const { return path_state_ == SocketPathState::IN_USE; }
    /// Serves one connection until its client stops, a read fails or times
    /// out, a frame is refused, no reply could be built for it, a reply could
    /// not be written whole, or a stop is asked for (a request not read
    /// whole is then dropped; one in hand is answered first); the caller
    /// then closes the connection.
    void Read(int fd, SqlHandler & handler, const StopFds & stop = StopFds());
    /// Writes one reply whole; false when it could not (logged).
    bool Write(int fd, const char * data, size_t length, const StopFds & stop = StopFds());

    int fd() const { return s_fd_; }
    /// The bytes the service of connections keeps for the next request.
    size_t keptBytes() const { return rd_buf_.capacity(); }

private:
    /// Reads one frame into rd_buf_; false when the service of `fd` ends.
    bool readFrame(int fd, uint64_t & length, const StopFds & stop);
    /// Reads the `length` bytes of a body, growing rd_buf_ as they arrive.
    bool readBody(int fd, uint64_t length, const StopFds & stop);
    /// Frees the request buffer and the reply when a large request made them grow.
    void releaseLargeBuffers(SqlHandler & handler);

    std::string sock_file_;
    int s_fd_ = -1;
    unsigned char tmpBuf_[4] = {};
    corvane::Buffer rd_buf_;
    int recv_timeout_ms_;
    SocketPathState path_state_ = SocketPathState::READY;
};

using UnixServerPtr = std::shared_ptr<UnixServer>;

/// Makes room for a fresh socket at `path`: only a stale socket (connecting
/// to it is refused) is removed; anything else is left alone and logged.
SocketPathState clearSocketPath(const std::string & path);
