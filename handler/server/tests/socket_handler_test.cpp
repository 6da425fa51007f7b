#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "handler/tests/rewrite_case.h"
#include "handler/tests/socket_client.h"

using namespace quistor_testing;

namespace
{

// NOLINTNEXTLINE(cert-err58-cpp): a short literal; only start-up allocation could fail
const std::string UNDESCRIBED = R"({"need_event":0,"event_type":0,"parse_result":1})";
// NOLINTNEXTLINE(cert-err58-cpp): built from literals; only start-up allocation could fail
const std::string FAILURE_REPLY = word(22) + word(1) + R"({"parse_result":0})";

TEST(SocketFrontEnd, RewriteRepliesByteForByte)
{
    SocketServer server("rewriteSql");
    ASSERT_FALSE(server.initFailed());
    Client client(server.path());
    ASSERT_TRUE(client.connected());

    const struct
    {
        std::string sql;
        std::string reply;
    } cases[] = {
        {"SELECT 1;", word(1) + item("SELECT 1;;")},
        {"SELECT 1; SELECT 2", word(2) + item("SELECT 1;;") + item("SELECT 2;")},
        {"CREATE VIEW v AS SELECT 1;", word(1) + item("CREATE VIEW v AS SELECT 1;;", true)},
        {"SELECT 1;\nSHOW TABLES; SELECT 3;", word(2) + item("SELECT 1;;") + item("SHOW TABLES; SELECT 3;", true)},
        {"", word(0)},
    };
    for (const auto & c : cases)
    {
        ASSERT_TRUE(client.send(frame(c.sql)));
        EXPECT_EQ(client.rewriteReply(), c.reply) << c.sql;
    }
}

TEST(SocketFrontEnd, DescriptionRepliesInBothDescribingModes)
{
    for (const std::string mode : {"parserSql", "anything"})
    {
        SocketServer server(mode);
        Client client(server.path());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(frame("SELECT 1; SELECT 2;")));
        EXPECT_EQ(client.descriptionReply(), descriptions({UNDESCRIBED, UNDESCRIBED})) << mode;
        ASSERT_TRUE(client.send(frame("SELECT 1; SHOW TABLES")));
        EXPECT_EQ(client.descriptionReply(), FAILURE_REPLY) << mode;
        ASSERT_TRUE(client.send(frame("")));
        EXPECT_EQ(client.descriptionReply(), word(4) + word(0)) << mode;
    }
}

/// The socket sends the handler's description reply unchanged, whatever the
/// statement kinds and the flavour byte.
TEST(SocketFrontEnd, DescriptionsOfEveryKindPassUnchanged)
{
    const std::string sql = "CREATE DATABASE d; CREATE TABLE d.t (a INT, b SET('x','y')); "
                            "ALTER TABLE t ADD COLUMN c INT AFTER b; RENAME TABLE a TO b; DROP TABLE a; "
                            "DROP DATABASE d; TRUNCATE t; CREATE INDEX i ON t (a); DROP INDEX i ON t; "
                            "CREATE SEQUENCE s; DROP SEQUENCE s; GRANT SELECT ON d.* TO u; SELECT 1;";
    const std::string expected = describeReply(sql);
    ASSERT_NE(expected.substr(4, 4), word(1));

    SocketServer server("parserSql");
    Client client(server.path());
    for (char flavour : {'m', 't', '\0'})
    {
        ASSERT_TRUE(client.send(frame(sql, flavour)));
        EXPECT_EQ(client.descriptionReply(), expected) << flavour;
    }
}

TEST(SocketFrontEnd, FramesBackToBackAreAnsweredInOrder)
{
    SocketServer server("rewriteSql");
    Client client(server.path());
    ASSERT_TRUE(client.send(frame("SELECT 1;") + frame("CREATE VIEW v AS SELECT 2;") + frame("SELECT 3;", 't')));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("CREATE VIEW v AS SELECT 2;;", true));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 3;;"));
}

TEST(SocketFrontEnd, FrameSplitAtEveryByteIsOneRequest)
{
    SocketServer server("rewriteSql");
    Client client(server.path());
    for (char byte : frame("SELECT 1;"))
    {
        ASSERT_TRUE(client.send(std::string(1, byte)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
}

TEST(SocketFrontEnd, SecondClientIsServedAfterTheFirstLeaves)
{
    SocketServer server("rewriteSql");
    {
        Client first(server.path());
        ASSERT_TRUE(first.send(frame("SELECT 1;")));
        EXPECT_EQ(first.rewriteReply(), word(1) + item("SELECT 1;;"));
    }
    Client second(server.path());
    ASSERT_TRUE(second.send(frame("SELECT 2;")));
    EXPECT_EQ(second.rewriteReply(), word(1) + item("SELECT 2;;"));
}

/// Each case leaves the connection in a state the service must survive;
/// a fresh client is answered afterwards.
TEST(SocketFrontEnd, SurvivesHostileClients)
{
    const struct
    {
        const char * name;
        std::string bytes;
        bool server_closes;
        std::string reply;
    } cases[] = {
        {"length 0", word(0), false, word(0)},
        {"4 GiB length", word(0xffffffffu) + "mSELECT 1;", true, ""},
        {"just above 1 GiB", word(1073741825u) + "m", true, ""},
        {"truncated frame", word(100) + "mSELECT", false, ""},
        {"truncated length word", std::string("\x05\x00", 2), false, ""},
    };
    SocketServer server("rewriteSql");
    for (const auto & c : cases)
    {
        {
            Client client(server.path());
            ASSERT_TRUE(client.send(c.bytes)) << c.name;
            if (!c.reply.empty())
            {
                EXPECT_EQ(client.rewriteReply(), c.reply) << c.name;
            }
            if (c.server_closes)
            {
                EXPECT_TRUE(client.closedByServer()) << c.name;
            }
        }
        Client next(server.path());
        ASSERT_TRUE(next.send(frame("SELECT 1;"))) << c.name;
        EXPECT_EQ(next.rewriteReply(), word(1) + item("SELECT 1;;")) << c.name;
    }
    EXPECT_FALSE(server.runFailed());
}

TEST(SocketFrontEnd, RandomBytesAsSqlGetAnAnswer)
{
    std::mt19937 random(20261214);
    SocketServer server("parserSql");
    Client client(server.path());
    for (int round = 0; round < 20; ++round)
    {
        std::string sql(1 + random() % 200, '\0');
        for (auto & byte : sql)
            byte = static_cast<char>(random());
        ASSERT_TRUE(client.send(frame(sql)));
        const std::string reply = client.descriptionReply();
        ASSERT_GE(reply.size(), 8u);
    }
}

/// A client that stops talking, after a request or in the middle of a frame,
/// loses its connection once the receive timeout passes; the next is served.
TEST(SocketFrontEnd, SilentClientLosesItsTurn)
{
    SocketServer server("rewriteSql", 300);
    for (const std::string & first_bytes : {frame("SELECT 1;"), word(50) + "mSEL"})
    {
        Client silent(server.path());
        ASSERT_TRUE(silent.send(first_bytes));
        if (first_bytes == frame("SELECT 1;"))
        {
            EXPECT_EQ(silent.rewriteReply(), word(1) + item("SELECT 1;;"));
        }
        Client next(server.path());
        ASSERT_TRUE(next.send(frame("SELECT 2;")));
        EXPECT_EQ(next.rewriteReply(), word(1) + item("SELECT 2;;"));
        EXPECT_TRUE(silent.closedByServer());
    }
}

/// Connections that send nothing lose their place once the receive timeout
/// passes, also while no connection is served.
TEST(SocketFrontEnd, IdleConnectionsAreClosedByTheLoop)
{
    SocketServer server("rewriteSql", 300);
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 5; ++i)
    {
        idle.push_back(std::make_unique<Client>(server.path()));
        ASSERT_TRUE(idle.back()->connected());
    }
    for (auto & client : idle)
        EXPECT_TRUE(client->closedByServerInTime());
    Client next(server.path());
    ASSERT_TRUE(next.send(frame("SELECT 1;")));
    EXPECT_EQ(next.rewriteReply(), word(1) + item("SELECT 1;;"));
}

/// A client that sent its request while another is served keeps its turn,
/// however long the one before it takes.
TEST(SocketFrontEnd, AWaitingRequestKeepsItsTurn)
{
    SocketServer server("rewriteSql", 300);
    Client busy(server.path());
    ASSERT_TRUE(busy.send(frame("SELECT 1;")));
    EXPECT_EQ(busy.rewriteReply(), word(1) + item("SELECT 1;;"));
    Client waiting(server.path());
    ASSERT_TRUE(waiting.send(frame("SELECT 2;")));
    for (int round = 0; round < 10; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(busy.send(frame("SELECT 1;")));
        EXPECT_EQ(busy.rewriteReply(), word(1) + item("SELECT 1;;"));
    }
    busy.close();
    EXPECT_EQ(waiting.rewriteReply(), word(1) + item("SELECT 2;;"));
}

/// Stop ends the service at once, also while a client is served that sent
/// part of a frame (dropped) or is between requests, not only when the
/// receive timeout passes.
TEST(SocketFrontEnd, StopDoesNotWaitForASilentClient)
{
    for (const std::string & last_bytes : {word(50) + "mSEL", std::string()})
    {
        auto server = std::make_unique<SocketServer>("rewriteSql", 60000);
        Client client(server->path());
        ASSERT_TRUE(client.send(frame("SELECT 1;")));
        EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
        ASSERT_TRUE(client.send(last_bytes));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        server.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << last_bytes.size();
        EXPECT_TRUE(client.closedByServerInTime());
    }
}

/// A client that never reads its large reply does not keep a stopped
/// service: the reply in hand gets a short grace, not the receive timeout.
TEST(SocketFrontEnd, StopDoesNotWaitForAClientThatNeverReads)
{
    auto server = std::make_unique<SocketServer>("rewriteSql", 60000);
    Client client(server->path());
    ASSERT_TRUE(client.send(frame("SHOW TABLES; SELECT '" + std::string(4 << 20, 'x') + "'")));
    pollfd ready{client.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 60000), 1);
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

/// Repeated failures are reported at once the first time, then at most once
/// a second with their count.
TEST(SocketFrontEnd, ReportThrottleCountsWhatItHolds)
{
    using namespace std::chrono_literals;
    ReportThrottle throttle;
    const auto t0 = ReportThrottle::Clock::now();
    const struct
    {
        std::chrono::milliseconds at;
        uint64_t reported;
    } steps[] = {{0ms, 1}, {100ms, 0}, {900ms, 0}, {1000ms, 3}, {1500ms, 0}, {5000ms, 2}, {5001ms, 0}};
    for (const auto & step : steps)
        EXPECT_EQ(throttle.note(t0 + step.at), step.reported) << step.at.count();
    EXPECT_EQ(throttle.take(), 1u);
    EXPECT_EQ(throttle.take(), 0u);
}

TEST(SocketFrontEnd, SocketPath)
{
    TempDir dir;
    {
        /// A stale socket, left by a service that is gone, is replaced; the
        /// fresh one is its owner's only.
        const std::string path = dir.file("s");
        {
            SocketHandler first("rewriteSql", path, "", 0);
            ASSERT_FALSE(first.Init());
        }
        SocketHandler second("rewriteSql", path, "", 0);
        ASSERT_FALSE(second.Init());
        EXPECT_FALSE(second.pathInUse());
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 077, 0u);
    }
    {
        /// The socket of a live service is left to it.
        const std::string path = dir.file("live");
        SocketHandler first("rewriteSql", path, "", 0);
        ASSERT_FALSE(first.Init());
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        SocketHandler second("rewriteSql", path, "", 0);
        EXPECT_TRUE(second.Init());
        EXPECT_TRUE(second.pathInUse());
        struct stat after;
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        Client client(path);
        EXPECT_TRUE(client.connected());
    }
    {
        /// A file that is not a socket stays.
        const std::string path = dir.file("plain");
        std::FILE * file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        SocketHandler handler("rewriteSql", path, "", 0);
        EXPECT_TRUE(handler.Init());
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
    {
        /// Too long a path is refused, not cut.
        SocketHandler handler("rewriteSql", dir.path() + "/" + std::string(120, 'x'), "", 0);
        EXPECT_TRUE(handler.Init());
    }
    SocketHandler no_path("rewriteSql", "", "", 0);
    EXPECT_TRUE(no_path.Init());
}

}
