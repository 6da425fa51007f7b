// Binlog rotation, purging and server restarts against a throwaway MariaDB,
// in both modes: every message and every printed rotate event must name the
// file and position the server's own listing (SHOW BINARY LOGS, SHOW BINLOG
// EVENTS) gives.

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "dump/job/binlog_parser.h"
#include "drovane_process.h"
#include "recording_sink.h"
#include "testing/mariadb_sandbox.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;
using testing_support::Message;
using testing_support::MessagePlace;
using testing_support::RecordingSink;

// What the server's own reader says about its binlog files.
struct BinlogListing
{
    std::vector<std::string> files; // SHOW BINARY LOGS, oldest first
    std::map<std::string, std::string> fileOfGtid;
    // Per file: end position -> size of each event.
    std::map<std::string, std::map<long long, long long>> events;
};

BinlogListing listBinlogs(MariaDbSandbox & db)
{
    static const RE2 gtid(R"(GTID (\d+-\d+-\d+))");
    BinlogListing listing;
    for (const auto & row : db.query("SHOW BINARY LOGS"))
        listing.files.push_back(*row[0]);
    for (const std::string & file : listing.files)
    {
        for (const auto & row : db.query("SHOW BINLOG EVENTS IN '" + file + "'"))
        {
            long long pos = std::stoll(*row[1]), end = std::stoll(*row[4]);
            listing.events[file][end] = end - pos;
            std::string found;
            const std::string info = row[5].value_or("");
            if (*row[2] == "Gtid" && RE2::PartialMatch(info, gtid, &found))
                listing.fileOfGtid[found] = file;
        }
    }
    return listing;
}

// Every message that carries a GTID names the file that holds it; returns
// the files named, in order of first appearance.
std::vector<std::string> expectFilesOfGtids(const std::vector<Message> & messages, const BinlogListing & listing)
{
    std::vector<std::string> named;
    for (const Message & m : messages)
    {
        if (m.kind == 'X')
            continue;
        auto [gtid, file] = MessagePlace(m);
        auto known = listing.fileOfGtid.find(gtid);
        if (known == listing.fileOfGtid.end())
        {
            ADD_FAILURE() << "message " << m.kind << " with unknown GTID '" << gtid << "'";
            continue;
        }
        EXPECT_EQ(file, known->second) << m.kind << " of " << gtid;
        if (named.empty() || named.back() != file)
            named.push_back(file);
    }
    return named;
}

// Whether the messages hold a commit (or a GTID message) of `gtid`.
bool deliveredUpTo(const std::vector<Message> & messages, const std::string & gtid)
{
    for (size_t i = 0; i < messages.size(); ++i)
    {
        if (messages[i].kind == 'X' || MessagePlace(messages[i]).first != gtid)
            continue;
        if (messages[i].kind == 'G' || messages[i].kind == 'Q')
            return true;
        for (size_t j = i + 1; j < messages.size(); ++j)
            if (messages[j].kind == 'X')
                return true;
    }
    return false;
}

// One dump job that records its messages.
class Job
{
public:
    Job(MariaDbSandbox & db, const std::string & gtid, uint32_t serverId)
    {
        BinlogParserConfig cfg;
        cfg.Host = db.host();
        cfg.Port = static_cast<uint16_t>(db.port());
        cfg.User = db.user();
        cfg.Password = db.password();
        cfg.Serverid = serverId;
        cfg.Binlogfile = "not-a-binlog-file";
        cfg.BinlogGtid = gtid;
        cfg.DumpTables = "r.t";
        parser_ = NewBinlogParser(cfg);
        started_ = parser_->Init({});
        if (!started_.ok())
            return;
        thread_ = std::jthread([this](std::stop_token stop) {
            result_ = parser_->Run(stop, &sink_);
            ended_ = true;
        });
    }
    ~Job()
    {
        thread_.request_stop();
        if (thread_.joinable())
            thread_.join();
    }

    const Status & started() const { return started_; }
    bool ended() const { return ended_; }
    std::vector<Message> waitFor(const std::string & gtid)
    {
        return sink_.waitUntil([&](const std::vector<Message> & got) { return deliveredUpTo(got, gtid); }, 30s);
    }

private:
    std::unique_ptr<BinlogParser> parser_;
    Status started_;
    Status result_;
    std::atomic<bool> ended_{false};
    RecordingSink sink_;
    std::jthread thread_;
};

class RotationE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db_.execute("CREATE DATABASE r; CREATE TABLE r.t (id INT PRIMARY KEY, v INT);"
                    "CREATE TABLE r.skipped (id INT PRIMARY KEY)");
        start_ = db_.gtidBinlogPos();
    }

    MariaDbSandbox db_;
    std::string start_;
};

// Rotations of every kind: FLUSH LOGS between neighbouring transactions,
// several in a row, a checksum switch (which rotates too) and rotations while
// the stream idles on heartbeats.
const char * const kRotatingWorkload[] = {
    "INSERT INTO r.t VALUES (1, 1); FLUSH LOGS; INSERT INTO r.t VALUES (2, 2)",
    "UPDATE r.t SET v = 3 WHERE id = 1; FLUSH LOGS; FLUSH LOGS; INSERT INTO r.skipped VALUES (1)",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one script written on two lines
    "FLUSH BINARY LOGS; CREATE TABLE r.u (id INT); BEGIN; INSERT INTO r.t VALUES (3, 3);"
    " DELETE FROM r.t WHERE id = 2; COMMIT",
    "SET GLOBAL binlog_checksum = NONE; INSERT INTO r.t VALUES (4, 4); FLUSH LOGS; INSERT INTO r.t VALUES (5, 5)",
    "SET GLOBAL binlog_checksum = CRC32; INSERT INTO r.t VALUES (6, 6)",
};

TEST_F(RotationE2E, EveryMessageNamesTheFileOfItsEvent)
{
    Job live(db_, start_, 5101);
    ASSERT_TRUE(live.started().ok()) << live.started().message();
    for (const char * sql : kRotatingWorkload)
        db_.execute(sql);
    std::this_thread::sleep_for(6s); // an idle stream lives on heartbeats
    db_.execute("FLUSH LOGS; INSERT INTO r.t VALUES (7, 7)");
    const std::string last = db_.gtidBinlogPos();
    std::vector<Message> got = live.waitFor(last);
    ASSERT_TRUE(deliveredUpTo(got, last)) << got.size() << " messages";

    BinlogListing listing = listBinlogs(db_);
    std::vector<std::string> named = expectFilesOfGtids(got, listing);
    EXPECT_GE(named.size(), 6u);
    EXPECT_EQ(named.front(), listing.files.front());
    EXPECT_EQ(named.back(), listing.files.back());

    // A job started later from the same GTID, which now lies in an older
    // file, names that file until the next rotation, then the same files.
    Job late(db_, start_, 5102);
    ASSERT_TRUE(late.started().ok()) << late.started().message();
    std::vector<Message> again = late.waitFor(last);
    EXPECT_EQ(expectFilesOfGtids(again, listing), named);
    EXPECT_EQ(again.size(), got.size());
}

TEST_F(RotationE2E, PurgedFilesEndNoRunningJobAndRefuseANewOne)
{
    Job live(db_, start_, 5201);
    ASSERT_TRUE(live.started().ok()) << live.started().message();
    db_.execute("INSERT INTO r.t VALUES (1, 1); FLUSH LOGS; INSERT INTO r.t VALUES (2, 2); FLUSH LOGS");
    ASSERT_TRUE(deliveredUpTo(live.waitFor(db_.gtidBinlogPos()), db_.gtidBinlogPos()));
    std::string newest = listBinlogs(db_).files.back();
    db_.execute("PURGE BINARY LOGS TO '" + newest + "'; INSERT INTO r.t VALUES (3, 3)");
    const std::string last = db_.gtidBinlogPos();
    std::vector<Message> got = live.waitFor(last);
    ASSERT_TRUE(deliveredUpTo(got, last));
    EXPECT_FALSE(live.ended());
    auto [gtid, file] = MessagePlace(got[got.size() - 2]);
    EXPECT_EQ(gtid, last);
    EXPECT_EQ(file, newest);

    // The start GTID's file is gone: the server refuses the start.
    Job late(db_, start_, 5202);
    EXPECT_FALSE(late.started().ok());
}

// A restart ends the old file with a stop event instead of a rotate event;
// the next file is named by the server's artificial rotate event.
TEST_F(RotationE2E, ServerRestartEndsTheJobAndANewJobReadsAcrossIt)
{
    {
        Job live(db_, start_, 5301);
        ASSERT_TRUE(live.started().ok()) << live.started().message();
        db_.execute("INSERT INTO r.t VALUES (1, 1)");
        ASSERT_TRUE(deliveredUpTo(live.waitFor(db_.gtidBinlogPos()), db_.gtidBinlogPos()));
        db_.restart();
        for (int i = 0; i < 400 && !live.ended(); ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(live.ended()); // the stream's end is an error, not a hang
    }
    db_.execute("INSERT INTO r.t VALUES (2, 2)");
    const std::string last = db_.gtidBinlogPos();
    BinlogListing listing = listBinlogs(db_);
    ASSERT_GE(listing.files.size(), 2u);

    Job again(db_, start_, 5302);
    ASSERT_TRUE(again.started().ok()) << again.started().message();
    std::vector<Message> got = again.waitFor(last);
    ASSERT_TRUE(deliveredUpTo(got, last));
    std::vector<std::string> named = expectFilesOfGtids(got, listing);
    EXPECT_EQ(named, (std::vector<std::string>{listing.files.front(), listing.files.back()}));
}

// Command-line mode: each printed rotate event names the next file of SHOW
// BINARY LOGS at position 4, and each event's position and size are those of
// an event in the file the last rotate event named.
TEST_F(RotationE2E, CommandLineRotateEventsAndPositionsMatchTheServer)
{
    testing_support::DrovaneProcess run({"-host", db_.host(), "-port", std::to_string(db_.port()), "-user", db_.user(),
                                         "-password", db_.password(), "-gtid", start_});
    for (const char * sql : kRotatingWorkload)
        db_.execute(sql);
    const std::string last = db_.gtidBinlogPos();
    ASSERT_TRUE(run.waitForOutput(
        [&](const std::string & out) {
            size_t at = out.find("GTID: " + last + "\n");
            return at != std::string::npos && out.find("=== XIDEvent ===", at) != std::string::npos;
        },
        30s))
        << run.out();
    EXPECT_EQ(run.stop(), 0);

    BinlogListing listing = listBinlogs(db_);
    std::vector<testing_support::PrintedEvent> events = testing_support::ParsePrintedEvents(run.out());
    // Artificial events (the first rotate, the GTID list of a GTID start) are
    // dated 0 and have no place in a file.
    std::time_t epoch = 0;
    std::tm local{};
    localtime_r(&epoch, &local);
    char artificialDate[32];
    std::strftime(artificialDate, sizeof artificialDate, "%Y-%m-%d %H:%M:%S", &local);

    std::string file;
    std::vector<std::string> rotatedTo;
    size_t checked = 0;
    for (const auto & e : events)
    {
        if (e.field("Date") != artificialDate)
        {
            const std::string position = e.field("Log position");
            if (e.type == "MariadbGTIDEvent")
            {
                EXPECT_EQ(listing.fileOfGtid[e.field("GTID")], file) << e.field("GTID");
            }
            auto sizes = listing.events.find(file);
            ASSERT_NE(sizes, listing.events.end()) << "no file " << file;
            auto size = sizes->second.find(std::stoll(position));
            ASSERT_NE(size, sizes->second.end()) << e.type << " at " << file << ":" << position;
            EXPECT_EQ(e.field("Event size"), std::to_string(size->second)) << e.type;
            ++checked;
        }
        if (e.type == "RotateEvent")
        {
            EXPECT_EQ(e.field("Position"), "4");
            file = e.field("Next log name");
            if (rotatedTo.empty() || rotatedTo.back() != file)
                rotatedTo.push_back(file);
        }
    }
    EXPECT_EQ(rotatedTo, listing.files);
    EXPECT_GT(checked, 30u);
}

} // namespace
} // namespace dump
