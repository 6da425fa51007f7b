#include <gtest/gtest.h>

#include <string>

#include "handler/fuzz/framing_entry.h"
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

}
