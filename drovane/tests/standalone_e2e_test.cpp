// The program in standalone mode against a real, throwaway MariaDB server:
// the printed event stream, the failure lines and the exit status.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "drovane_process.h"
#include "fake_controller.h"
#include "testing/mariadb_sandbox.h"

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;

using Drovane = testing_support::DrovaneProcess;
using Event = testing_support::PrintedEvent;

// Used on /proc/<pid>/cmdline, where the arguments are separated by NUL bytes; a substring search
// still finds a value inside any one argument.
std::string readFile(const fs::path & path)
{
    return testing_support::ReadWholeFile(path);
}

// The order fixes each value's index: 0 "-host", 1 host, 2 "-port", 3 port, 4 "-user", 5 user, 6
// "-password", 7 password. The wrong-password test relies on this when it overwrites flags[7].
std::vector<std::string> serverFlags(const MariaDbSandbox & db)
{
    return {"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(), "-password", db.password()};
}

// Takes the flags by value, so the caller's vector stays as it was. The GTID is always added as
// its own argument, even when it is the empty string.
std::vector<std::string> withGtid(std::vector<std::string> flags, const std::string & gtid)
{
    flags.push_back("-gtid");
    flags.push_back(gtid);
    return flags;
}

// Every statement except the explicit transaction commits on its own. This gives the one-to-one
// run of GTID, table map, rows and XID events that the first test expects in order.
const char * const kWorkload = R"(
CREATE DATABASE shop;
CREATE TABLE shop.items (id INT PRIMARY KEY, name VARCHAR(20), price DECIMAL(6,2));
INSERT INTO shop.items VALUES (1, 'pen', 1.50), (2, 'ink', 7.25), (3, 'pad', NULL);
UPDATE shop.items SET price = 2.00 WHERE id = 1;
DELETE FROM shop.items WHERE id = 3;
START TRANSACTION;
INSERT INTO shop.items VALUES (4, 'cap', 0.99);
UPDATE shop.items SET name = 'blue ink' WHERE id = 2;
COMMIT;
)";

std::vector<Event> parseEvents(const std::string & text)
{
    return testing_support::ParsePrintedEvents(text);
}

bool has(const Event & e, const std::string & line)
{
    return e.has(line);
}

// Keeps the last n lines and ends each with "\n", even if the text had no final newline. For
// example, "a\nb\nc" with n = 2 gives "b\nc\n". With n or fewer lines, the whole text comes back.
// The failure regexes depend on this exact two-line shape.
std::string lastLines(const std::string & text, size_t n)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

// "...GTID: <gtid>" followed by its commit: the transaction is complete.
auto printedCommitOf(const std::string & gtid)
{
    // The GTID is captured by value, so the predicate outlives the call. The trailing "\n" stops
    // "0-1-1" from matching "0-1-12". Any XIDEvent header after that GTID counts, so this only
    // fits transactions that end in an XID; DDL does not.
    return [gtid](const std::string & out) {
        size_t at = out.find("GTID: " + gtid + "\n");
        return at != std::string::npos && out.find("=== XIDEvent ===", at) != std::string::npos;
    };
}

TEST(StandaloneE2eTest, PrintsTheWorkloadWithHeaders)
{
    MariaDbSandbox db;
    db.execute(kWorkload);
    // Taken after the workload, so this is the GTID of its last transaction, the explicit one.
    std::string last = db.gtidBinlogPos();

    Drovane run(withGtid(serverFlags(db), ""));
    // The run starts with an empty GTID and is read until the last transaction's commit is
    // printed.
    ASSERT_TRUE(run.waitForOutput(printedCommitOf(last), 30s)) << run.out() << run.err();
    // The password is gone from the process's argument list.
    std::string cmdline = readFile("/proc/" + std::to_string(run.pid()) + "/cmdline");
    EXPECT_EQ(cmdline.find(db.password()), std::string::npos);
    EXPECT_EQ(run.stop(), 0); // interrupted: a clean end

    std::string out = run.out();
    EXPECT_EQ(out.find(db.password()), std::string::npos) << "password printed";
    EXPECT_EQ(run.err().find(db.password()), std::string::npos);
    std::vector<Event> events = parseEvents(out);

    // Each printed position and size matches the server's own listing.
    std::map<std::string, std::string> sizeAtEnd;
    // SHOW BINLOG EVENTS gives the start in column 1 and the end position in column 4. The map is
    // keyed by the end, because the printed "Log position" is the end. For example, Pos 256 and
    // End_log_pos 300 give sizeAtEnd["300"] = "44".
    for (const auto & row : db.query("SHOW BINLOG EVENTS"))
    {
        long long pos = std::stoll(*row[1]), end = std::stoll(*row[4]);
        sizeAtEnd[std::to_string(end)] = std::to_string(end - pos);
    }
    for (const Event & e : events)
    {
        if (e.type == "RotateEvent" || e.lines.size() < 4)
            continue; // the artificial rotate has no position
        std::string pos = e.lines[2].substr(strlen("Log position: "));
        ASSERT_TRUE(sizeAtEnd.count(pos)) << e.type << " at " << pos;
        EXPECT_EQ("Event size: " + sizeAtEnd[pos], e.lines[3]) << e.type;
    }

    // The workload in order, from the CREATE DATABASE on.
    size_t i = 0;
    // Earlier events come from the server's own start-up, so matching begins at the CREATE
    // DATABASE query.
    while (i < events.size() && !has(events[i], "Query: CREATE DATABASE shop"))
        ++i;
    ASSERT_LT(i, events.size()) << out;
    std::vector<std::string> types;
    for (size_t j = i; j < events.size(); ++j)
        types.push_back(events[j].type);
    const std::vector<std::string> expected
        = {"QueryEvent",        "MariadbGTIDEvent", "QueryEvent",                         // CREATE TABLE
           "MariadbGTIDEvent",  "TableMapEvent",    "WriteRowsEventV1",  "XIDEvent",      // INSERT
           "MariadbGTIDEvent",  "TableMapEvent",    "UpdateRowsEventV1", "XIDEvent",      // UPDATE
           "MariadbGTIDEvent",  "TableMapEvent",    "DeleteRowsEventV1", "XIDEvent",      // DELETE
           "MariadbGTIDEvent",  "TableMapEvent",    "WriteRowsEventV1",  "TableMapEvent", // transaction
           "UpdateRowsEventV1", "XIDEvent"};
    EXPECT_EQ(types, expected) << out;
    // The index checks below assume this exact layout. After a mismatch they would read the wrong
    // events or run past the end.
    if (types != expected)
        return;
    EXPECT_TRUE(has(events[i], "Schema: ") || has(events[i], "Schema: shop"));
    EXPECT_TRUE(has(events[2 + i],
                    "Query: CREATE TABLE shop.items (id INT PRIMARY KEY, name VARCHAR(20), price DECIMAL(6,2))"));
    // Offsets from i: +2 CREATE TABLE, +4/+5 the INSERT's table map and rows, +9 the UPDATE rows,
    // +13 the DELETE rows, +15 the explicit transaction's GTID.
    const Event & tableMap = events[i + 4];
    EXPECT_TRUE(has(tableMap, "Schema: shop") && has(tableMap, "Table: items") && has(tableMap, "Column count: 3"));
    EXPECT_TRUE(has(tableMap, "Column types: LONG, VARCHAR, NEWDECIMAL"));
    const Event & insert = events[i + 5];
    EXPECT_TRUE(has(insert, "Flags: 1") && has(insert, "Row count: 3")) << insert.lines.size();
    // A NULL column prints as <nil>, and DECIMAL values print as quoted strings such as "1.50".
    EXPECT_TRUE(has(insert, R"(Row 3: 3, "pad", <nil>)"));
    const Event & update = events[i + 9];
    EXPECT_TRUE(has(update, R"(Before 1: 1, "pen", "1.50")") && has(update, R"(After 1: 1, "pen", "2.00")"));
    EXPECT_TRUE(has(events[i + 13], R"(Row 1: 3, "pad", <nil>)"));
    EXPECT_TRUE(has(events[i + 15], "GTID: " + last));
}

TEST(StandaloneE2eTest, StartsAfterTheGivenTransaction)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE s; CREATE TABLE s.t (id INT PRIMARY KEY)");
    // The run starts after this GTID, so the first GTID printed must be the next sequence number.
    std::string start = db.gtidBinlogPos(); // after the CREATE TABLE
    db.execute("INSERT INTO s.t VALUES (1); INSERT INTO s.t VALUES (2)");
    std::string last = db.gtidBinlogPos();

    Drovane run(withGtid(serverFlags(db), start));
    ASSERT_TRUE(run.waitForOutput(printedCommitOf(last), 30s)) << run.out();
    EXPECT_EQ(run.stop(), 0);
    std::vector<Event> events = parseEvents(run.out());
    auto firstGtid
        = std::find_if(events.begin(), events.end(), [](const Event & e) { return e.type == "MariadbGTIDEvent"; });
    ASSERT_NE(firstGtid, events.end());
    // The sequence number follows the last '-' of domain-server-sequence. For example, "0-1-3"
    // expects "GTID: 0-1-4", assuming domain 0 and server id 1.
    long long seq = std::stoll(start.substr(start.rfind('-') + 1));
    EXPECT_TRUE(has(*firstGtid, "GTID: 0-1-" + std::to_string(seq + 1))) << run.out();
}

TEST(StandaloneE2eTest, CompressedEventsArePrintedInflated)
{
    MariaDbSandbox db;
    // The minimum length of 10 makes even these short query and row events be written compressed.
    db.execute("SET GLOBAL log_bin_compress=ON, GLOBAL log_bin_compress_min_len=10");
    std::string start = db.gtidBinlogPos();
    // REPEAT('ab', 40) is an 80-character value. It checks that the inflated row comes out whole.
    db.execute("CREATE DATABASE z; CREATE TABLE z.t (id INT PRIMARY KEY, s VARCHAR(200));"
               "INSERT INTO z.t VALUES (1, REPEAT('ab', 40)), (2, 'c')");
    std::string last = db.gtidBinlogPos();

    Drovane run(withGtid(serverFlags(db), start));
    ASSERT_TRUE(run.waitForOutput(printedCommitOf(last), 30s)) << run.out();
    EXPECT_EQ(run.stop(), 0);
    std::vector<Event> events = parseEvents(run.out());
    std::string repeated;
    for (int i = 0; i < 40; ++i)
        repeated += "ab";
    bool query = false, rows = false;
    for (const Event & e : events)
    {
        // The flags only accumulate across events, so the order of the compressed query and row
        // events does not matter.
        query = query
            || (e.type == "MariadbQueryCompressedEvent"
                && has(e, "Query: CREATE TABLE z.t (id INT PRIMARY KEY, s VARCHAR(200))"));
        rows = rows
            || (e.type == "MariadbWriteRowsCompressedEventV1" && has(e, "Row count: 2")
                && has(e, "Row 1: 1, \"" + repeated + "\""));
    }
    EXPECT_TRUE(query) << run.out();
    EXPECT_TRUE(rows) << run.out();
}

// Both start failures against one server: a GTID the server does not know
// fails on the first read, a wrong password when connecting.
TEST(StandaloneE2eTest, StartFailuresPrintTheirLinesWithoutThePassword)
{
    MariaDbSandbox db;
    {
        // A sequence number the server has never logged. The process exits 1, and both final lines
        // must name the GTID.
        Drovane run(withGtid(serverFlags(db), "0-1-999999"));
        EXPECT_EQ(run.waitExit(30s), 1);
        std::string tail = lastLines(run.out(), 2);
        const RE2 expected("Get event error: .*0-1-999999.*\nFailed to run binlog parser error: .*0-1-999999.*\n");
        EXPECT_TRUE(RE2::FullMatch(tail, expected)) << run.out();
    }
    std::vector<std::string> flags = serverFlags(db);
    // Index 7 is the password value; see serverFlags.
    flags[7] = "not-the-password";
    Drovane run(flags);
    EXPECT_EQ(run.waitExit(30s), 1);
    std::string out = run.out();
    EXPECT_NE(out.find("Start sync by GTID error: "), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to init binlog parser error: "), std::string::npos) << out;
    EXPECT_EQ(out.find("not-the-password"), std::string::npos) << out;
    EXPECT_EQ(out.find("===="), std::string::npos);
}

TEST(StandaloneE2eTest, MalformedGtidIsRefusedBeforeConnecting)
{
    // Nothing listens on port 1: a connection attempt would fail differently.
    Drovane run({"-host", "127.0.0.1", "-port", "1", "-gtid", "x-y", "-password", "hush-hush"});
    EXPECT_EQ(run.waitExit(30s), 1);
    const RE2 expected("Failed to parse gtid x-y with mariadb, error: [^\n]+\n"
                       "Failed to init binlog parser error: [^\n]+\n");
    EXPECT_TRUE(RE2::FullMatch(run.out(), expected)) << run.out();
    EXPECT_EQ(run.err(), "");
}

TEST(StandaloneE2eTest, BadCommandLineExitsWithStatus2)
{
    // An unknown flag gives exit status 2, with the usage text on stderr and nothing on stdout.
    Drovane run({"-bogus"});
    EXPECT_EQ(run.waitExit(10s), 2);
    EXPECT_EQ(run.out(), "");
    EXPECT_NE(run.err().find("Usage"), std::string::npos) << run.err();
}

TEST(StandaloneE2eTest, StoppedServerEndsTheStreamWithFailureLines)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE k");
    std::string last = db.gtidBinlogPos();
    Drovane run(withGtid(serverFlags(db), ""));
    // CREATE DATABASE is DDL without an XID, so only its GTID line is awaited; printedCommitOf
    // would never match.
    ASSERT_TRUE(run.waitForOutput(
        [&](const std::string & out) { return out.find("GTID: " + last) != std::string::npos; }, 30s));
    db.kill();
    // The 40 s wait is longer than the program's read timeout, so it covers a dead connection that
    // only times out.
    EXPECT_EQ(run.waitExit(40s), 1); // within the read timeout at the latest
    const RE2 expected("Get event error: [^\n]+\nFailed to run binlog parser error: [^\n]+\n");
    EXPECT_TRUE(RE2::FullMatch(lastLines(run.out(), 2), expected)) << lastLines(run.out(), 5);
}

} // namespace

namespace
{

// The program's descriptor `fd` as /proc shows it.
std::string descriptorTarget(pid_t pid, int fd)
{
    // The error_code overload returns an empty path instead of throwing. A missing descriptor then
    // fails the comparison rather than the whole test.
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec).string();
}

// Started without standard output, the replication socket must not become
// descriptor 1: event text would go into the server connection.
TEST(StandaloneE2eTest, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE q; CREATE TABLE q.t (id INT PRIMARY KEY)");
    // Descriptors 0 and 1 are the ones the agent starts without.
    Drovane run(withGtid(serverFlags(db), ""), {0, 1});
    // The sleeps let the agent connect and then receive and write the insert's events. If the
    // socket sat on descriptor 1, this writing would go to the server.
    std::this_thread::sleep_for(1s);
    db.execute("INSERT INTO q.t VALUES (1), (2)");
    std::this_thread::sleep_for(2s);
    // Still running shows the event output did not break the replication connection.
    ASSERT_TRUE(run.running()) << run.err();
    EXPECT_EQ(descriptorTarget(run.pid(), 0), "/dev/null");
    EXPECT_EQ(descriptorTarget(run.pid(), 1), "/dev/null");
    EXPECT_EQ(run.stop(), 0);
}

// Waits until the agent accepts controllers on `sock`.
bool waitUntilServing(const std::string & sock, Drovane & agent)
{
    // At most 400 tries of 50 ms, about 20 s. The loop stops early once the agent has exited, so a
    // failed start is not waited out.
    for (int i = 0; i < 400 && agent.running(); ++i)
    {
        if (testing_support::FakeController::Connect(sock).connected())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// A second agent on the socket of a live one is refused and leaves it
// reachable; a stale socket file is taken over.
TEST(SocketModeE2eTest, LiveSocketIsRefusedWithStatus1)
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a string
    // literal.
    char pattern[] = "/tmp/drovane-sock-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::string sock = (dir / "agent.sock").string();
    std::vector<std::string> flags = {"-socket_file", sock, "-log_file_path", (dir / "log").string()};
    Drovane first(flags);
    ASSERT_TRUE(waitUntilServing(sock, first)) << first.out();

    Drovane second(flags);
    EXPECT_EQ(second.waitExit(10s), 1);
    // The refusal message is checked exactly. The first agent must still accept controllers
    // afterwards.
    EXPECT_EQ(second.out(),
              "Failed to run unix server error: listen unix " + sock + ": another process is listening on it\n");
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(testing_support::FakeController::Connect(sock).connected());

    ::kill(first.pid(), SIGKILL); // leaves its socket file behind
    first.waitExit(10s);
    ASSERT_TRUE(fs::exists(sock));
    Drovane third(flags);
    EXPECT_TRUE(waitUntilServing(sock, third)) << third.out();
    EXPECT_EQ(third.stop(), 0);
    fs::remove_all(dir);
}

} // namespace

namespace
{

// The sizes of every log file of the agent.
std::vector<uintmax_t> logFileSizes(const fs::path & dir)
{
    std::vector<uintmax_t> sizes;
    std::error_code ec;
    // With an error_code, a missing directory yields an empty list. The iteration is not
    // recursive, so only the log directory's own files count.
    for (const auto & entry : fs::directory_iterator(dir, ec))
        sizes.push_back(entry.file_size());
    return sizes;
}

// A controller that sends huge fields gets a clear refusal; neither the
// answer nor the log repeats the field, and no log file outgrows its limit.
TEST(SocketModeE2eTest, OverlongRequestsAreRefusedAndTheLogStaysBounded)
{
    char pattern[] = "/tmp/drovane-sock-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::string sock = (dir / "agent.sock").string();
    // Each log file is limited to 20000 bytes.
    Drovane agent({"-socket_file", sock, "-log_file_path", (dir / "log").string(), "-log_file_size", "20000"});
    ASSERT_TRUE(waitUntilServing(sock, agent)) << agent.out();
    testing_support::FakeController ctl = testing_support::FakeController::Connect(sock);
    ASSERT_TRUE(ctl.connected()) << agent.out();

    testing_support::JobRequest job;
    // 8 << 20 is an 8 MiB host name, far beyond the 255-byte limit in the answer.
    job.host = std::string(8 << 20, 'h');
    ctl.SendRequest(1, job.Json());
    std::optional<testing_support::OutFrame> answer = ctl.ReadMessage(60s);
    ASSERT_TRUE(answer.has_value());
    std::optional<testing_support::JobAnswer> refused = testing_support::DecodeJobAnswer(*answer);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code, 1u);
    // The refusal names the field and the limit, not its content, so the 8 MiB value is not echoed
    // back.
    EXPECT_EQ(refused->text, "json: \"dump_host\" is longer than 255 bytes");

    // Many requests of 100 KB each: every line is cut, every file within 20000 bytes.
    for (int i = 0; i < 20; ++i)
        ctl.SendRequest(0, R"({"local_ip":"1.2.3.4","junk":")" + std::string(100000, 'j') + R"("})");
    // One answer is read per request before the file sizes are checked, so all 20 requests have
    // been handled and logged.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(ctl.ReadMessage(10s).has_value());
    std::vector<uintmax_t> sizes = logFileSizes(dir / "log");
    // Two files or more show the log rolled over, rather than one file being cut off.
    ASSERT_GE(sizes.size(), 2u);
    for (uintmax_t size : sizes)
        EXPECT_LE(size, 20000u);
    EXPECT_EQ(agent.stop(), 0);
    fs::remove_all(dir);
}

} // namespace

namespace
{

// With the server's default binlog_row_metadata=NO_LOG the table map holds no
// signedness and no column definitions: command-line mode takes them from the
// column catalogue, and reads a table again when its table map changes.
TEST(StandaloneE2eTest, ValuesWithoutRowMetadataComeOutAsTheServerHoldsThem)
{
    MariaDbSandbox db;
    // The test depends on the server default NO_LOG. With fuller row metadata, the catalogue
    // lookup it counts would not be exercised.
    ASSERT_EQ(db.query("SELECT @@binlog_row_metadata")[0][0].value_or(""), "NO_LOG");
    db.execute("CREATE DATABASE c; CREATE TABLE c.u (id INT PRIMARY KEY, tu TINYINT UNSIGNED, su SMALLINT UNSIGNED,"
               " mu MEDIUMINT UNSIGNED, iu INT UNSIGNED, bu BIGINT UNSIGNED, b BINARY(4), vb VARBINARY(4), i INT,"
               " d DECIMAL(5,2) UNSIGNED, f FLOAT UNSIGNED)");
    // Only the agent's catalogue queries are prepared statements here.
    auto catalogueQueries
        = [&db] { return std::stoi(db.query("SHOW GLOBAL STATUS LIKE 'Com_stmt_execute'")[0][1].value_or("0")); };
    const int queriesBefore = catalogueQueries();
    std::string start = db.gtidBinlogPos();
    Drovane run(withGtid(serverFlags(db), start));
    // Each unsigned column holds its type's maximum. Read as signed, these would print negative;
    // for example, TINYINT 255 is the byte 0xFF, which is -1 when signed.
    db.execute("INSERT INTO c.u VALUES (1, 255, 65535, 16777215, 4294967295, 18446744073709551615, 'ab', 'ab', -1,"
               " 1.5, 2.5), (2, 1, 2, 3, 4, 5, 'abcd', '', 0, 0, 0);"
               "UPDATE c.u SET iu = 4294967294 WHERE id = 1");
    ASSERT_TRUE(run.waitForOutput(printedCommitOf(db.gtidBinlogPos()), 30s)) << run.out();
    // A changed table: its new table map is read with the new definition.
    db.execute("ALTER TABLE c.u ADD COLUMN x INT UNSIGNED;"
               "INSERT INTO c.u VALUES (3, 0, 0, 0, 0, 0, x'00', x'00', 7, 0, 0, 4000000000)");
    ASSERT_TRUE(run.waitForOutput(printedCommitOf(db.gtidBinlogPos()), 30s)) << run.out();
    EXPECT_EQ(run.stop(), 0);
    std::vector<std::string> rows;
    for (const Event & e : parseEvents(run.out()))
    {
        for (const std::string & line : e.lines)
        {
            // "Row count" lines share the "Row " prefix and are excluded, so only row values and
            // notes are compared.
            if ((line.starts_with("Row ") && !line.starts_with("Row count")) || line.starts_with("Before ")
                || line.starts_with("After ") || line.starts_with("Note: "))
                rows.push_back(line);
        }
    }
    // BINARY(4) is padded with zero bytes and VARBINARY is not. DECIMAL prints quoted with its
    // scale, and the row after the ALTER has the extra column 4000000000.
    const std::vector<std::string> expected = {
        R"(Row 1: 1, 255, 65535, 16777215, 4294967295, 18446744073709551615, "ab\x00\x00", "ab", -1, "1.50", 2.5)",
        R"(Row 2: 2, 1, 2, 3, 4, 5, "abcd", "", 0, "0.00", 0)",
        R"(Before 1: 1, 255, 65535, 16777215, 4294967295, 18446744073709551615, "ab\x00\x00", "ab", -1, "1.50", 2.5)",
        R"(After 1: 1, 255, 65535, 16777215, 4294967294, 18446744073709551615, "ab\x00\x00", "ab", -1, "1.50", 2.5)",
        R"(Row 1: 3, 0, 0, 0, 0, 0, "\x00\x00\x00\x00", "\x00", 7, "0.00", 0, 4000000000)",
    };
    EXPECT_EQ(rows, expected) << run.out();
    // Read once per table id: before and after the ALTER, not per statement.
    EXPECT_EQ(catalogueQueries() - queriesBefore, 2);
}

} // namespace
