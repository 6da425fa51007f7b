// The replication stream against a real server: registration, the start
// from a GTID set, heartbeats and cancellation from another thread.
#include <gtest/gtest.h>

#include <mysql.h>
#include <mariadb_rpl.h>
#include <signal.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "dump/stream/binlog_stream.h"
#include "testing/mariadb_sandbox.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;

// One sandbox server is started for the whole suite and shared through db_. Each test registers
// under its own server id.
class BinlogStreamTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db_ = new MariaDbSandbox(); }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }

    StreamSettings settings(std::uint32_t serverId) const
    {
        StreamSettings s;
        s.server = ServerAddress{db_->host(), static_cast<std::uint16_t>(db_->port()), db_->user(), db_->password()};
        s.serverId = serverId;
        // Asks the server for a heartbeat every second, far inside the default 30-second read
        // timeout.
        s.heartbeatSeconds = 1;
        return s;
    }

    // Starts a stream after the server's current position.
    void startAtEnd(BinlogStream & stream, std::uint32_t serverId)
    {
        GtidSet gtids;
        // Starting from the server's current GTID position means only events written after this
        // point are streamed.
        ASSERT_TRUE(GtidSet::Parse(db_->gtidBinlogPos(), gtids).ok());
        ASSERT_TRUE(stream.Connect(settings(serverId)).ok());
        Status started = stream.Start(gtids);
        ASSERT_TRUE(started.ok()) << started.message();
    }

    // Fetches until an event of `type` arrives (or the stream fails).
    static Status fetchUntil(BinlogStream & stream, unsigned type, EventPtr & event)
    {
        while (true)
        {
            Status fetched = stream.Fetch(event);
            // Returns on failure before dereferencing `event`. Events of any other type are
            // skipped.
            if (!fetched.ok() || event->event_type == type)
                return fetched;
        }
    }

    static MariaDbSandbox * db_;
};
MariaDbSandbox * BinlogStreamTest::db_ = nullptr;

TEST_F(BinlogStreamTest, RegistersAndStreamsFromTheGtidSet)
{
    BinlogStream stream;
    startAtEnd(stream, 4242);
    // Registered under its server id.
    bool registered = false;
    for (const auto & row : db_->query("SHOW SLAVE HOSTS"))
        registered = registered || row[0] == "4242";
    EXPECT_TRUE(registered);

    db_->execute("CREATE DATABASE IF NOT EXISTS st");
    // Read after the CREATE, so it is the GTID of that statement.
    std::string expected = db_->gtidBinlogPos();
    EventPtr event;
    ASSERT_TRUE(fetchUntil(stream, GTID_EVENT, event).ok());
    // Builds the triple from the event's domain, server id and sequence so it can be compared as
    // text.
    EXPECT_EQ(MariadbGtid({event->event.gtid.domain_id, event->server_id, event->event.gtid.sequence_nr}).String(),
              expected);
    ASSERT_TRUE(fetchUntil(stream, QUERY_EVENT, event).ok());
    // The statement is a pointer and a length, not a NUL-terminated string.
    std::string_view statement(event->event.query.statement.str, event->event.query.statement.length);
    EXPECT_EQ(statement, "CREATE DATABASE IF NOT EXISTS st");
}

TEST_F(BinlogStreamTest, IdleStreamOutlivesTheReadTimeout)
{
    StreamSettings s = settings(4243);
    // The writer stays quiet for 6 seconds, longer than this 4-second read timeout. Only the
    // heartbeats can keep the fetch from timing out.
    s.timeouts.readSeconds = 4; // heartbeats every second keep it alive, even late ones
    BinlogStream stream;
    GtidSet gtids;
    ASSERT_TRUE(GtidSet::Parse(db_->gtidBinlogPos(), gtids).ok());
    ASSERT_TRUE(stream.Connect(s).ok());
    ASSERT_TRUE(stream.Start(gtids).ok());
    std::thread writer([] {
        std::this_thread::sleep_for(6s);
        db_->execute("CREATE DATABASE IF NOT EXISTS idle_check");
    });
    EventPtr event;
    Status fetched = fetchUntil(stream, QUERY_EVENT, event);
    // The thread is joined before asserting. An ASSERT failure returns from the test, and a
    // still-joinable std::thread would terminate the program when destroyed.
    writer.join();
    ASSERT_TRUE(fetched.ok()) << fetched.message();
}

TEST_F(BinlogStreamTest, CancelFromAnotherThreadEndsABlockedFetch)
{
    BinlogStream stream;
    startAtEnd(stream, 4244);
    std::thread canceller([&] {
        std::this_thread::sleep_for(500ms);
        stream.Cancel();
    });
    auto start = std::chrono::steady_clock::now();
    EventPtr event;
    Status fetched = fetchUntil(stream, QUERY_EVENT, event); // nothing is written
    canceller.join();
    EXPECT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.message(), "binlog stream cancelled");
    // Finishing well under 5 seconds shows that Cancel, not the 30-second default read timeout,
    // ended the fetch.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // A cancelled stream keeps failing rather than resuming.
    EXPECT_FALSE(stream.Fetch(event).ok()); // stays cancelled
    stream.Close();
    stream.Cancel(); // harmless after Close
}

TEST_F(BinlogStreamTest, SilentServerIsNoticedByTheReadTimeout)
{
    StreamSettings s = settings(4245);
    s.timeouts.readSeconds = 2;
    BinlogStream stream;
    GtidSet gtids;
    ASSERT_TRUE(GtidSet::Parse(db_->gtidBinlogPos(), gtids).ok());
    ASSERT_TRUE(stream.Connect(s).ok());
    ASSERT_TRUE(stream.Start(gtids).ok());
    // Alive but silent: no events and no heartbeats.
    ASSERT_EQ(::kill(db_->pid(), SIGSTOP), 0);
    EventPtr event;
    Status fetched = fetchUntil(stream, QUERY_EVENT, event);
    ::kill(db_->pid(), SIGCONT);
    EXPECT_FALSE(fetched.ok());
    // The failure must come from the timeout, not look like a cancellation.
    EXPECT_NE(fetched.message(), "binlog stream cancelled");
}

TEST(BinlogStreamWithoutServerTest, RefusesServerIdZeroAndUnstartedFetch)
{
    BinlogStream stream;
    StreamSettings zero;
    // serverId is left at its default. Port 1 is never contacted because the call is expected to
    // fail before connecting.
    zero.server = ServerAddress{"127.0.0.1", 1, "u", "p"};
    EXPECT_FALSE(stream.Connect(zero).ok());
    EventPtr event;
    EXPECT_FALSE(stream.Fetch(event).ok());
    EXPECT_FALSE(stream.Start(GtidSet()).ok()); // not connected
}

} // namespace
} // namespace dump

namespace dump
{
namespace
{

// A rotate event as the server sends it: header, position, name, and a CRC32
// when `checksum`. `ofs` bytes (the packet's status byte) come before it.
struct RawRotate
{
    // event.raw_data points into this string, so a copy of RawRotate still points into the
    // original's buffer.
    std::string bytes;
    st_mariadb_rpl_event event{};

    RawRotate(uint64_t position, const std::string & name, bool checksum, size_t ofs = 1)
    {
        // A zeroed 19-byte header with only the type byte set at offset 4. The header's own length
        // field stays zero; the length is given through event.event_length instead.
        std::string ev(19, '\0');
        ev[4] = ROTATE_EVENT;
        // The position is written as 8 little-endian bytes right after the header.
        for (int i = 0; i < 8; ++i)
            ev.push_back(static_cast<char>(position >> (8 * i)));
        ev += name;
        if (checksum)
        {
            // The CRC covers the header, the position and the name.
            uint32_t crc = ::crc32(0L, reinterpret_cast<const Bytef *>(ev.data()), static_cast<uInt>(ev.size()));
            for (int i = 0; i < 4; ++i)
                ev.push_back(static_cast<char>(crc >> (8 * i)));
        }
        bytes = std::string(ofs, '\0') + ev;
        event.event_type = ROTATE_EVENT;
        event.raw_data = reinterpret_cast<unsigned char *>(bytes.data());
        event.raw_data_size = bytes.size();
        event.raw_data_ofs = ofs;
        // The event length counts the header, position, name and CRC, but not the ofs prefix.
        event.event_length = static_cast<unsigned>(ev.size());
    }
};

TEST(RotateFromEventTest, PositionAndNameWithAndWithoutChecksum)
{
    for (bool checksum : {true, false})
    {
        RawRotate raw(4, "mysql-bin.000002", checksum);
        RotateTarget target;
        ASSERT_TRUE(RotateFromEvent(raw.event, target).ok());
        EXPECT_EQ(target.position, 4u);
        EXPECT_EQ(target.file, "mysql-bin.000002");
    }
    // Every byte of this position differs, so a wrong byte order or width shows up. An ofs of 3
    // checks that the offset is honoured.
    RawRotate far(0x0102030405060708ULL, "b.1", true, 3);
    RotateTarget target;
    ASSERT_TRUE(RotateFromEvent(far.event, target).ok());
    EXPECT_EQ(target.position, 0x0102030405060708ULL);
    EXPECT_EQ(target.file, "b.1");
}

TEST(RotateFromEventTest, MalformedEventsAreRefusedWithoutOverReading)
{
    RotateTarget target;
    // Without a checksum this event is only 19 + 8 = 27 bytes, with no name at all.
    RawRotate truncated(4, "", false);
    EXPECT_FALSE(RotateFromEvent(truncated.event, target).ok()); // no name
    RawRotate longer(4, "binlog.000001", true);
    // The event now claims one byte more than the buffer holds.
    longer.event.event_length += 1; // claims a byte that was not received
    EXPECT_FALSE(RotateFromEvent(longer.event, target).ok());
    RawRotate offset(4, "binlog.000001", true);
    // The offset points past the end of the buffer.
    offset.event.raw_data_ofs = offset.bytes.size() + 1;
    EXPECT_FALSE(RotateFromEvent(offset.event, target).ok());
    RawRotate short_(4, "binlog.000001", true);
    // A length of 20 cannot hold the 19-byte header plus the 8-byte position.
    short_.event.event_length = 20;
    EXPECT_FALSE(RotateFromEvent(short_.event, target).ok());
    RawRotate none(4, "binlog.000001", true);
    none.event.raw_data = nullptr;
    EXPECT_FALSE(RotateFromEvent(none.event, target).ok());
}

} // namespace
} // namespace dump
