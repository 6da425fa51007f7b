/*
 * Exercises the framing helpers on connected Unix sockets and pipes. The tests check the exact
 * bytes of outbound frames and answer payloads, how acknowledgements are decoded, and how
 * InFrameReader rebuilds frames that arrive whole, one byte at a time or in megabyte pieces. They
 * also cover the error text for each kind of bad input, bounds on the reader's buffer, and how
 * full writes behave on large data and on a closed peer. Writers that could fill the socket buffer
 * run on their own thread, so the reader drains it while they write.
 */
#include "dump/encode/frame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace dump
{
namespace
{

using namespace std::string_literals;

// A connected pair of Unix stream sockets.
struct SocketPair
{
    UniqueFd a, b;
    SocketPair()
    {
        int fds[2];
        // Sockets are used because WriteFull sends with send(), which needs a socket.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        a.reset(fds[0]);
        b.reset(fds[1]);
    }
};

std::string le32(uint32_t v)
{
    std::string s;
    AppendU32(s, v);
    return s;
}

TEST(Frame, OutFrameCountsTypeByteAndPayload)
{
    std::string out = "stale";
    // The frame length 0x0b counts the type byte plus the ten payload bytes: a 4-byte code, a
    // 4-byte text length and "ok". The stale contents are cleared first.
    ASSERT_TRUE(BuildOutFrame(out, Rsp_InitCfg, RspInitCfgPayload()));
    EXPECT_EQ(out,
              "\x0b\0\0\0"s
              "\x09"s
              "\0\0\0\0"s
              "\x02\0\0\0"s
              "ok"s);

    ASSERT_TRUE(BuildOutFrame(out, Rsp_StateMsg, RspStateMsgPayload(1)));
    // The length is 5: one type byte and the 4-byte state.
    EXPECT_EQ(out, "\x05\0\0\0\x05\x01\0\0\0"s);

    ASSERT_TRUE(BuildOutFrame(out, Req_XidMsg, ""));
    // With an empty payload, the length 1 counts only the type byte.
    EXPECT_EQ(out, "\x01\0\0\0\x0a"s);
}

TEST(Frame, DumpJobAnswerCarriesCodeAndText)
{
    EXPECT_EQ(RspDumpJobPayload(1, "bad gtid"),
              "\x01\0\0\0\x08\0\0\0"s
              "bad gtid");
    EXPECT_EQ(RspDumpJobPayload(0, "ok"), "\0\0\0\0\x02\0\0\0ok"s);
}

TEST(Frame, AcknowledgementIsTypeThenLittleEndianResult)
{
    // The first byte is the type; the next four are read little-endian, so 01 02 03 04 gives
    // 0x04030201.
    AckMsg ack = DecodeAck("\x04\x01\x02\x03\x04"s);
    EXPECT_EQ(ack.Typ, 4);
    EXPECT_EQ(ack.Res, 0x04030201u);
}

TEST(Frame, ReadsWholeFrame)
{
    SocketPair p;
    std::string frame = le32(3) + "abc" + le32(0);
    ASSERT_EQ(WriteFull(p.b.get(), frame.data(), frame.size()).err, 0);
    InFrameReader frames(p.a.get());
    std::string body;
    ASSERT_TRUE(frames.Next(body).ok());
    EXPECT_EQ(body, "abc");
    ASSERT_TRUE(frames.Next(body).ok());
    // A zero-length frame is valid and gives an empty body.
    EXPECT_EQ(body, "");
}

TEST(Frame, ReadsFrameArrivingOneByteAtATime)
{
    SocketPair p;
    std::string frame = le32(5) + "\x0d\0\0\0\0"s + le32(2) + "{}";
    // Each byte is a separate write, so the reader has to join the length word and the body across
    // many reads.
    std::thread writer([&] {
        for (char c : frame)
        {
            ASSERT_EQ(WriteFull(p.b.get(), &c, 1).err, 0);
            std::this_thread::yield();
        }
    });
    InFrameReader frames(p.a.get());
    std::string body;
    ASSERT_TRUE(frames.Next(body).ok());
    EXPECT_EQ(body, "\x0d\0\0\0\0"s);
    ASSERT_TRUE(frames.Next(body).ok());
    EXPECT_EQ(body, "{}");
    writer.join();
}

TEST(Frame, ReadsFrameOfManyPieces)
{
    SocketPair p;
    // More than three megabytes is larger than one growth step of the reader's buffer, so the
    // buffer has to grow several times. The final '!' shows that the last byte arrived.
    std::string payload(3 * (1 << 20) + 5, 'z');
    payload.back() = '!';
    std::string frame = le32(static_cast<uint32_t>(payload.size())) + payload;
    std::thread writer([&] { EXPECT_EQ(WriteFull(p.b.get(), frame.data(), frame.size()).err, 0); });
    std::string body;
    Status st = InFrameReader(p.a.get()).Next(body);
    writer.join();
    ASSERT_TRUE(st.ok()) << st.message();
    EXPECT_EQ(body, payload);
}

TEST(Frame, ReportsEachWayAFrameCanFail)
{
    struct Case
    {
        std::string sent;
        std::string message;
        // When a read fails, the buffer has only its read-ahead room, unless the claimed length
        // made it grow.
        size_t maxCapacity = 64 * 1024; // what a failed read may have allocated: its read-ahead room
    } cases[] = {
        {"", "EOF"},
        {"\x05\0"s, "recv msg len != 4, so skip"},
        {le32(10) + "abc", "read msg len 3 isn't equal to 10"},
        // A claimed length is not allocated before its bytes arrive.
        {le32(kMaxInFrameLen) + "abc", "read msg len 3 isn't equal to 67108864", 2u << 20},
        {le32(kMaxInFrameLen + 1), "recv msg len 67108865 exceeds limit 67108864, so close"},
        {le32(0xffffffffu), "recv msg len 4294967295 exceeds limit 67108864, so close"},
    };
    for (const Case & c : cases)
    {
        SocketPair p;
        ASSERT_EQ(WriteFull(p.b.get(), c.sent.data(), c.sent.size()).err, 0);
        // Closing the write end turns the short input into end of stream, instead of a read that
        // waits forever.
        p.b.reset();
        InFrameReader frames(p.a.get());
        std::string body;
        Status st = frames.Next(body);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.message(), c.message);
        EXPECT_LE(frames.BufferCapacity(), c.maxCapacity) << c.message;
    }
}

TEST(Frame, ReadErrorGivesSystemText)
{
    std::string body;
    // A read on descriptor -1 fails at once, and its errno text becomes the message.
    Status st = InFrameReader(-1).Next(body);
    EXPECT_EQ(st.message(), "Bad file descriptor");
}

TEST(Frame, WriteToVanishedPeerFailsWithoutSignal)
{
    SocketPair p;
    p.b.reset();
    std::string data(1 << 16, 'x');
    IoResult r = WriteFull(p.a.get(), data.data(), data.size());
    // Sending with MSG_NOSIGNAL makes a write to a closed peer return EPIPE instead of raising
    // SIGPIPE.
    EXPECT_EQ(r.err, EPIPE);
}

TEST(Frame, LargeWriteCompletesAcrossManySends)
{
    SocketPair p;
    std::string data(4 << 20, 'y');
    std::string got(data.size(), '\0');
    // The reader drains the socket at the same time; without it, 4 MiB would fill the socket
    // buffer and the write would block.
    std::thread reader([&] { EXPECT_EQ(ReadFull(p.b.get(), got.data(), got.size()).done, got.size()); });
    IoResult r = WriteFull(p.a.get(), data.data(), data.size());
    reader.join();
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.done, data.size());
    EXPECT_EQ(got, data);
}

TEST(Frame, TwoPieceFrameArrivesWholeAcrossManySends)
{
    SocketPair p;
    const std::string head = "head-bytes";
    std::string tail(3 * (1 << 20) + 7, 'v');
    tail.back() = '!';
    std::string frame;
    // With a tail size given, only the header and head are built, but the length word already
    // counts the tail's bytes.
    ASSERT_TRUE(BuildOutFrame(frame, Req_RowMsg, head, tail.size()));
    std::string received;
    std::thread reader([&] {
        char buf[65536];
        // Reading goes on until the header, head and tail have all arrived, or the peer closes.
        while (received.size() < frame.size() + tail.size())
        {
            ssize_t got = ::read(p.a.get(), buf, sizeof buf);
            if (got <= 0)
                break;
            received.append(buf, size_t(got));
        }
    });
    IoResult r = WriteFull2(p.b.get(), frame, tail);
    reader.join();
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.done, frame.size() + tail.size());
    // The length word counts the type byte, the head and the tail.
    EXPECT_EQ(received, le32(uint32_t(1 + head.size() + tail.size())) + char(Req_RowMsg) + head + tail);
}

// A reader that does not wait takes whole frames only, however they
// arrive, on sockets and on descriptors that are not sockets, and reports
// the end of the stream as the waiting reader does.
TEST(Frame, ReaderThatDoesNotWaitTakesWholeFramesOnly)
{
    // Pipes are tried as well, because they are not sockets.
    for (bool pipeEnds : {false, true})
    {
        SCOPED_TRACE(pipeEnds ? "pipe" : "socket");
        UniqueFd in, out;
        int fds[2];
        if (pipeEnds)
        {
            ASSERT_EQ(::pipe(fds), 0);
            in.reset(fds[0]);
            out.reset(fds[1]);
        }
        else
        {
            SocketPair p;
            in = std::move(p.a);
            out = std::move(p.b);
        }
        InFrameReader frames(in.get());
        std::string body;
        Status failure;
        auto put = [&](const std::string & bytes) {
            EXPECT_EQ(::write(out.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
        };
        // With nothing written yet, the reader reports Pending instead of waiting.
        EXPECT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Pending);
        put(le32(2).substr(0, 3));
        EXPECT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Pending);
        put(le32(2).substr(3) + "{");
        EXPECT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Pending);
        // This write completes the first frame, adds a whole one-byte frame, and starts a third
        // frame that claims 3 bytes but has only 2.
        put("}" + le32(1) + "x" + le32(3) + "ab");
        ASSERT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Frame);
        EXPECT_EQ(body, "{}");
        ASSERT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Frame);
        EXPECT_EQ(body, "x");
        EXPECT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Pending);
        out.reset();
        // After the writer closes, the partial third frame becomes a failure, with the same text
        // the waiting reader gives.
        ASSERT_EQ(frames.TryNext(body, failure), InFrameReader::Outcome::Failed);
        EXPECT_EQ(failure.message(), "read msg len 2 isn't equal to 3");
    }
}

} // namespace
} // namespace dump
