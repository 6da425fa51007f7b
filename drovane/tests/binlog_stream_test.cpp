// The replication stream against a real server: registration, the start
// from a GTID set, heartbeats and cancellation from another thread.
#include <gtest/gtest.h>

#include <mysql.h>
#include <mariadb_rpl.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "dump/binlog_stream.h"
#include "testing/mariadb_sandbox.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;

// Shares one sandbox server across the suite; each test streams under its own server id (4242 to
// 4245) so their registrations never share one.
class BinlogStreamTest : public ::testing::Test
{
protected:
    // db_ is static so that the static helper fetchUntil and the writer thread can reach the
    // server too.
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
        // A heartbeat every second lets the idle test tell heartbeats from silence.
        s.heartbeatSeconds = 1;
        return s;
    }

    // Starts a stream after the server's current position.
    void startAtEnd(BinlogStream & stream, std::uint32_t serverId)
    {
        GtidSet gtids;
        // A fatal assertion in this helper returns only from the helper, and the calling test goes
        // on.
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
            // ok() is checked first, so a failed fetch never dereferences event. Events of other
            // types are dropped; the loop ends only on the wanted type or a failure.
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
    // The first column of SHOW SLAVE HOSTS is the replica's server id.
    for (const auto & row : db_->query("SHOW SLAVE HOSTS"))
        registered = registered || row[0] == "4242";
    EXPECT_TRUE(registered);

    db_->execute("CREATE DATABASE IF NOT EXISTS st");
    // Read after the statement, so it is that statement's GTID, which the stream's next GTID event
    // must carry.
    std::string expected = db_->gtidBinlogPos();
    EventPtr event;
    ASSERT_TRUE(fetchUntil(stream, GTID_EVENT, event).ok());
    // The GTID is built from the event body's domain and sequence and the event header's server
    // id.
    EXPECT_EQ(MariadbGtid({event->event.gtid.domain_id, event->server_id, event->event.gtid.sequence_nr}).String(),
              expected);
    ASSERT_TRUE(fetchUntil(stream, QUERY_EVENT, event).ok());
    std::string_view statement(event->event.query.statement.str, event->event.query.statement.length);
    EXPECT_EQ(statement, "CREATE DATABASE IF NOT EXISTS st");
}

TEST_F(BinlogStreamTest, IdleStreamOutlivesTheReadTimeout)
{
    StreamSettings s = settings(4243);
    // The writer waits 6 s, past this 4 s read timeout, so the fetch only succeeds if the
    // heartbeats keep the connection from timing out.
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
    // Nothing is written, so the fetch stays blocked until Cancel.
    Status fetched = fetchUntil(stream, QUERY_EVENT, event); // nothing is written
    canceller.join();
    EXPECT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.message(), "binlog stream cancelled");
    // Five seconds is far above the 500 ms delay, showing the cancel ended the blocked read.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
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
    // SIGSTOP leaves the server's socket open but silent, so only the read timeout can end this
    // fetch; the server is resumed before any check can leave the test, so later tests still find
    // it running.
    Status fetched = fetchUntil(stream, QUERY_EVENT, event);
    ::kill(db_->pid(), SIGCONT);
    EXPECT_FALSE(fetched.ok());
    // The failure must come from the timeout, not from cancellation.
    EXPECT_NE(fetched.message(), "binlog stream cancelled");
}

TEST(BinlogStreamWithoutServerTest, RefusesServerIdZeroAndUnstartedFetch)
{
    BinlogStream stream;
    // Only the address is set; serverId keeps its default.
    StreamSettings zero;
    zero.server = ServerAddress{"127.0.0.1", 1, "u", "p"};
    EXPECT_FALSE(stream.Connect(zero).ok());
    EventPtr event;
    // Fetch fails on a stream that was never started.
    EXPECT_FALSE(stream.Fetch(event).ok());
    EXPECT_FALSE(stream.Start(GtidSet()).ok()); // not connected
}

} // namespace
} // namespace dump
