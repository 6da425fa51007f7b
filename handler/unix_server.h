#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "handler/buffer.h"
#include "handler/sql_handler.h"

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

    explicit UnixServer(std::string sock_file);
    virtual ~UnixServer();

    UnixServer(const UnixServer &) = delete;
    UnixServer & operator=(const UnixServer &) = delete;

    /// Creates, binds and listens on the socket; true on failure (logged).
    bool Init();
    /// Serves one connection until its client stops, a read fails, a frame
    /// is refused, no reply could be built for it or a reply could not be
    /// written whole; the caller then closes the connection.
    void Read(int fd, SqlHandler & handler);
    /// Writes one reply whole; false when it could not (logged).
    bool Write(int fd, const char * data, size_t length);

    int fd() const { return s_fd_; }
    /// The bytes the service of connections keeps for the next request.
    size_t keptBytes() const { return rd_buf_.capacity(); }

private:
    /// Reads one frame into rd_buf_; false when the service of `fd` ends.
    bool readFrame(int fd, uint64_t & length);
    /// Reads the `length` bytes of a body, growing rd_buf_ as they arrive.
    bool readBody(int fd, uint64_t length);
    /// Frees the request buffer and the reply when a large request made them grow.
    void releaseLargeBuffers(SqlHandler & handler);

    std::string sock_file_;
    int s_fd_ = -1;
    unsigned char tmpBuf_[4] = {};
    corvane::Buffer rd_buf_;
};

using UnixServerPtr = std::shared_ptr<UnixServer>;

/// Removes an old socket at `path` so that a fresh one can be bound there.
/// Anything at `path` that is not a socket is left alone: true (failure,
/// logged). A missing file is no failure.
bool removeStaleSocket(const std::string & path);
