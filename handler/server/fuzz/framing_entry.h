#pragma once
// The entry point of the socket framing fuzz target, shared with the
// regression test that replays edge streams (tests/socket_framing_test.cpp).
//
// ServeStream: the bytes as everything one client sends on a connection,
// served by the socket front end's connection service; the replies are read
// back: one whole description reply for each whole frame up to the first
// frame that is refused or cut short. A crash, hang, sanitizer report, a
// malformed reply or a reply too many or too few aborts.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "handler/fuzz/fuzz_entries.h"
#include "handler/sql_handler.h"
#include "handler/server/unix_server.h"

namespace quistor_fuzz
{

/// Everything the peer of `fd` wrote until it closed its end.
inline std::string drain(int fd)
{
    std::string out;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof(chunk))) > 0)
        out.append(chunk, static_cast<size_t>(got));
    return out;
}

/// The count of whole frames in `data` before the first one refused for its
/// length or cut short by the end of the stream.
inline size_t wholeFrames(const uint8_t * data, size_t size)
{
    size_t count = 0;
    size_t at = 0;
    while (size - at >= 4)
    {
        const uint64_t length = static_cast<uint64_t>(data[at]) | static_cast<uint64_t>(data[at + 1]) << 8
            | static_cast<uint64_t>(data[at + 2]) << 16 | static_cast<uint64_t>(data[at + 3]) << 24;
        if (length > MaxMsgLen || length > size - at - 4)
            break;
        at += 4 + length;
        ++count;
    }
    return count;
}

/// `replies` is `count` whole description replies, back to back.
inline void checkDescriptionStream(const std::string & replies, size_t count)
{
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t length = uint64_t{4} + wordAt(replies, at);
        require(length <= replies.size() - at);
        checkDescriptionReply(replies.substr(at, length));
        at += length;
    }
    require(at == replies.size());
}

inline void ServeStream(const uint8_t * data, size_t size)
{
    int fds[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    /// A generous buffer holds the whole input and every reply, so the
    /// single thread never waits on itself.
    const int room = 8 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    require(::send(fds[0], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size));
    ::shutdown(fds[0], SHUT_WR);

    /// One handler serves every connection, as in the service.
    static SqlHandler handler(S_Parser, true);
    UnixServer server("");
    server.Read(fds[1], handler);
    ::close(fds[1]);
    checkDescriptionStream(drain(fds[0]), wholeFrames(data, size));
    ::close(fds[0]);
}

}
