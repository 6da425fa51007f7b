#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <string>
#include <thread>
#include <utility>

#include "handler/server/fuzz/framing_entry.h"
#include "handler/tests/socket_client.h"

/// Byte streams a client may send on one connection, served by the socket
/// front end's connection service through the fuzz target's entry point.

namespace
{

using quistor_testing::frame;
using quistor_testing::word;

void serve(const std::string & bytes)
{
    quistor_fuzz::ServeStream(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

TEST(SocketFraming, EdgeStreams)
{
    const std::string two = frame("SELECT 1;") + frame("CREATE TABLE t (a INT);", 't');
    for (const std::string & stream : {
             std::string(),
             word(0),
             word(0) + word(0) + frame("SELECT 1;"),
             two,
             two.substr(0, two.size() - 1),
             word(0xffffffffu) + "mSELECT 1;",
             word(1073741825u),
             word(1073741824u) + "mSELECT",
             std::string("\x01", 1),
             frame(std::string("\xff\xfe\0'\"`", 6)),
         })
        serve(stream);
}

/// Every cut of two frames sent back to back is served without harm.
TEST(SocketFraming, EveryPrefixOfBackToBackFrames)
{
    const std::string stream = frame("CREATE DATABASE d;") + frame("DROP TABLE a, b;");
    for (size_t cut = 0; cut <= stream.size(); ++cut)
        serve(stream.substr(0, cut));
}

/// A large request, answered or cut short by its client, and its large
/// reply do not keep their memory after the connection.
TEST(SocketFraming, ALargeRequestDoesNotKeepItsMemory)
{
    const std::string whole = frame("SELECT '" + std::string(2 * SqlHandler::KEPT_BUFFER_CAPACITY, 'x') + "';");
    /// A rewrite reply holds the whole statement; a description does not.
    for (const auto & run : {std::pair{S_Parser, whole.size()}, std::pair{S_Parser, whole.size() * 3 / 4},
                             std::pair{S_Rewrite, whole.size()}})
    {
        const ServerMode mode = run.first;
        const size_t sent = run.second;
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::thread client([&] {
            for (size_t done = 0; done < sent;)
            {
                const ssize_t n = ::send(fds[0], whole.data() + done, sent - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::shutdown(fds[0], SHUT_WR);
            quistor_fuzz::drain(fds[0]);
        });
        SqlHandler handler(mode, true);
        UnixServer server("");
        server.Read(fds[1], handler);
        ::close(fds[1]);
        client.join();
        ::close(fds[0]);
        EXPECT_LE(server.keptBytes(), SqlHandler::KEPT_BUFFER_CAPACITY) << sent;
        EXPECT_LE(handler.result().capacity(), SqlHandler::KEPT_BUFFER_CAPACITY) << sent;
    }
}

/// A reply that cannot be written whole ends the connection: the client
/// never reads a reply behind a part of one. Here the client shut its
/// reading side, so the second request stays unread.
TEST(SocketFraming, AReplyNotWrittenEndsTheConnection)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    /// Without the end, the service would wait for a third request: give up after a while.
    const timeval limit{2, 0};
    ::setsockopt(fds[1], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::shutdown(fds[0], SHUT_RD);
    const std::string second = frame("SELECT 2;");
    const std::string stream = frame("SELECT 1;") + second;
    ASSERT_EQ(::send(fds[0], stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));

    SqlHandler handler(S_Parser, true);
    UnixServer server("");
    server.Read(fds[1], handler);
    int unread = 0;
    ASSERT_EQ(::ioctl(fds[1], FIONREAD, &unread), 0);
    EXPECT_EQ(unread, static_cast<int>(second.size()));
    ::close(fds[0]);
    ::close(fds[1]);
}

}
