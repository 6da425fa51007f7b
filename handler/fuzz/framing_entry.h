#pragma once
// The entry point of the socket framing fuzz target, shared with the
// regression test that replays edge streams (tests/socket_framing_test.cpp).
//
// ServeStream: the bytes as everything one client sends on a connection,
// served by the socket front end's connection service; the replies are read
// back and each must be a whole description reply. A crash, hang, sanitizer
// report or malformed reply aborts.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handler/sql_handler.h"
#include "handler/unix_server.h"

namespace quistor_fuzz
{

inline void requireFraming(bool condition)
{
    if (!condition)
        std::abort();
}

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

/// Each reply: a word holding the length of the rest, then that many bytes.
inline void checkDescriptionStream(const std::string & replies)
{
    size_t at = 0;
    while (at < replies.size())
    {
        requireFraming(at + 8 <= replies.size());
        uint32_t length;
        std::memcpy(&length, replies.data() + at, 4);
        at += 4 + length;
        requireFraming(at <= replies.size());
    }
}

inline void ServeStream(const uint8_t * data, size_t size)
{
    int fds[2];
    requireFraming(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    /// A generous buffer holds the whole input and every reply, so the
    /// single thread never waits on itself.
    const int room = 8 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    requireFraming(::send(fds[0], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size));
    ::shutdown(fds[0], SHUT_WR);

    /// One handler serves every connection, as in the service.
    static SqlHandler handler(S_Parser, true);
    UnixServer server("");
    server.Read(fds[1], handler);
    ::close(fds[1]);
    checkDescriptionStream(drain(fds[0]));
    ::close(fds[0]);
}

}
