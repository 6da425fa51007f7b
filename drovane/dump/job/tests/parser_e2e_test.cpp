// A dump job against a throwaway MariaDB: the workload's statements must come
// out as exactly the expected query, row, commit and GTID messages, and every
// value in a row message must equal what the server returns for that row.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "dump/decode/value_text.h"
#include "dump/job/binlog_parser.h"
#include "testing/mariadb_sandbox.h"
#include "tests/fake_controller.h"
#include "tests/recording_sink.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;
using testing_support::QueryMessage;
using testing_support::RowMessage;

// ---- messages as the controller receives them ----------------------------

using testing_support::Message;
using testing_support::RecordingSink;

// A row message of the sink; a payload of another shape fails the test.
RowMessage decodeRow(const std::string & payload)
{
    std::optional<RowMessage> m = testing_support::DecodeRowPayload(payload);
    EXPECT_TRUE(m) << "not a row message";
    return m.value_or(RowMessage{});
}

// A one-line summary: "Q <query>", "R schema.table kind rows", "X", "G".
std::string summary(const Message & m)
{
    // Builds the text that the steps compare against, for example "R d1.ints 13 3" for a three-row
    // insert into d1.ints. As the steps below use it, inserts give kind 13, updates 14 and deletes
    // 15, and the row count is the number of images.
    switch (m.kind)
    {
        case 'Q':
            // A payload that fails to decode as a query gives just "Q ", so the summary comparison
            // fails visibly instead of the test stopping here.
            return "Q " + testing_support::DecodeQueryPayload(m.payload).value_or(QueryMessage{}).query;
        case 'R':
        {
            RowMessage row = decodeRow(m.payload);
            return "R " + row.schema + "." + row.table + " " + std::to_string(row.kind) + " "
                + std::to_string(row.rowNum);
        }
        default:
            // GTID ('G') and commit ('X') messages carry nothing that the summaries compare, so
            // only their kind letter is kept.
            return std::string(1, m.kind);
    }
}

// The GTID text every message of a step carries.
std::string messageGtid(const Message & m)
{
    // expect compares this text with the server's gtid_binlog_pos read right after the statement,
    // so it must match the GTID of the statement's own events.
    return testing_support::MessagePlace(m).first;
}

// ---- expected values from the server -------------------------------------

// How a selected column compares with the message's text.
enum class Form
{
    // Number and Quoted compare the text exactly; Float and Double compare it as a number within a
    // relative tolerance, since FLOAT and DOUBLE text may differ between the server and the
    // message.
    Number,
    Quoted,
    Float,
    Double
};

struct Column
{
    // This may be an expression, such as "y+0" or "CAST(ip AS BINARY(16))", so that the server
    // returns the value in the same form the message writes it.
    std::string expr; // what to select for it
    Form form;
};

// Gives the text the message should hold. A server NULL becomes "<nil>", the same text a minimal
// image uses for absent columns. Quoted values pass through AppendQuoted, so a BINARY(2) 'a' comes
// back as "a\x00" in quotes. Other forms keep the server's text unchanged.
std::string expectedText(const std::optional<std::string> & server, Form form)
{
    if (!server)
        return "<nil>";
    if (form == Form::Quoted)
    {
        std::string out;
        AppendQuoted(*server, out);
        return out;
    }
    return *server;
}

// A "<nil>" on either side must match exactly, because strtod would read it as 0 and hide a NULL
// standing in for a zero.
void expectSameFloat(const std::string & got, const std::string & server, Form form)
{
    if (server == "<nil>" || got == "<nil>")
    {
        EXPECT_EQ(got, server);
        return;
    }
    double a = std::strtod(got.c_str(), nullptr), b = std::strtod(server.c_str(), nullptr);
    // The tolerance scales with the larger magnitude. For a=b=1.5 as FLOAT it is 1.5e-6, and for
    // -2.5e-300 as DOUBLE it is 2.5e-314, so tiny values keep their relative precision; 0 against
    // 0 gets a tolerance of 0, which means an exact match.
    double tolerance = (form == Form::Float ? 1e-6 : 1e-14) * std::max(std::abs(a), std::abs(b));
    EXPECT_NEAR(a, b, tolerance) << got << " vs " << server;
}

// The images are compared in the server's row order, so callers select with ORDER BY id, or
// interleave before and after rows themselves. A failed ASSERT here returns only from this helper
// and not from the test.
void expectImagesMatch(const std::vector<std::vector<std::string>> & images,
                       const std::vector<MariaDbSandbox::Row> & rows, const std::vector<Column> & columns)
{
    // The image count must equal the server's row count first, because the loop below indexes
    // images by the row index.
    ASSERT_EQ(images.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_EQ(images[i].size(), columns.size());
        for (size_t j = 0; j < columns.size(); ++j)
        {
            // Names the row and column in any failure message below, since one insert checks up to
            // a dozen columns on each of several rows.
            SCOPED_TRACE("row " + std::to_string(i) + " column " + columns[j].expr);
            std::string want = expectedText(rows[i][j], columns[j].form);
            if (columns[j].form == Form::Float || columns[j].form == Form::Double)
                expectSameFloat(images[i][j], want, columns[j].form);
            else
                EXPECT_EQ(images[i][j], want);
        }
    }
}

std::vector<std::string> summaries(const std::vector<Message> & messages)
{
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const auto & m : messages)
        out.push_back(summary(m));
    return out;
}

// A shorthand for tables whose columns all compare as plain numbers, such as the integer table.
std::vector<Column> numbers(std::initializer_list<const char *> names)
{
    std::vector<Column> out;
    for (const char * n : names)
        out.push_back({n, Form::Number});
    return out;
}

// ---- the job ---------------------------------------------------------------

class ParserE2ETest : public ::testing::Test
{
protected:
    // The schema is created before the job starts, and the job starts from the GTID position taken
    // after the schema, so none of the setup statements reach the sink.
    void SetUp() override
    {
        prepare();
        startJob();
    }

    void prepare()
    {
        // An empty sql_mode lets the zero dates and out-of-range values below be stored. The
        // trigger gives a second table inside one statement, and d2 exists to be excluded by the
        // "d1.*" filter. The flags table has a 300-character default and a long ENUM. The oldtimes
        // table is created while mysql56_temporal_format is OFF so its temporal columns keep the
        // old binlog forms; the setting is turned back ON for every later table.
        db_.execute("SET SESSION sql_mode='';"
                    "CREATE DATABASE d1; CREATE DATABASE d2;"
                    "CREATE TABLE d1.ints (id INT PRIMARY KEY, ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT,"
                    " su SMALLINT UNSIGNED, mi MEDIUMINT, mu MEDIUMINT UNSIGNED, i INT, iu INT UNSIGNED,"
                    " bi BIGINT, bu BIGINT UNSIGNED);"
                    "CREATE TABLE d1.nums (id INT PRIMARY KEY, f FLOAT, d DOUBLE, dc DECIMAL(10,2),"
                    " dw DECIMAL(30,10), dz DECIMAL(5,0), du DECIMAL(12,4) UNSIGNED);"
                    "CREATE TABLE d1.times (id INT PRIMARY KEY, d DATE, t TIME, t3 TIME(3), t6 TIME(6),"
                    " dt DATETIME, dt6 DATETIME(6), ts TIMESTAMP NULL, ts3 TIMESTAMP(3) NULL, y YEAR);"
                    "CREATE TABLE d1.strs (id INT PRIMARY KEY, c CHAR(10), vc VARCHAR(20), vl VARCHAR(300),"
                    " b BINARY(4), vb VARBINARY(10), cu CHAR(100) CHARACTER SET utf8mb4, e ENUM('a','b','c'),"
                    " s SET('x','y','z'), bt BIT(9), b64 BIT(64), ip INET6, u UUID);"
                    "CREATE TABLE d1.blobs (id INT PRIMARY KEY, tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB,"
                    " tx TEXT, j JSON, g GEOMETRY);"
                    "CREATE TABLE d1.many (id INT AUTO_INCREMENT PRIMARY KEY, pad VARCHAR(2000));"
                    "CREATE TABLE d1.ma (id INT PRIMARY KEY, v INT);"
                    "CREATE TABLE d1.mb (id INT PRIMARY KEY, w INT);"
                    "CREATE TABLE d1.src (id INT PRIMARY KEY, v INT);"
                    "CREATE TABLE d1.audit (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(20));"
                    "CREATE TRIGGER d1.src_ai AFTER INSERT ON d1.src FOR EACH ROW"
                    " INSERT INTO d1.audit (note) VALUES (CONCAT('src ', NEW.id));"
                    "CREATE TABLE d2.f (id INT PRIMARY KEY, v INT);"
                    "CREATE TABLE d1.flags (id INT PRIMARY KEY,"
                    " ts TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3),"
                    " dt DATETIME DEFAULT NOW(), g INT AS (id + 1) VIRTUAL, s INT AS (id * 2) STORED,"
                    " b BINARY(2), vb VARBINARY(4), c CHAR(2), e ENUM('p','q'), tx TEXT,"
                    " ld VARCHAR(400) DEFAULT '"
                    + std::string(300, 'd')
                    + "',"
                      " le ENUM('"
                    + std::string(200, 'a') + "','" + std::string(200, 'b')
                    + "') DEFAULT NULL);"
                      "INSERT INTO d1.ma VALUES (1,1),(2,2); INSERT INTO d1.mb VALUES (1,1),(2,2);"
                      "INSERT INTO d2.f VALUES (1,1),(2,2);"
                      "SET GLOBAL mysql56_temporal_format=OFF;"
                      "CREATE TABLE d1.oldtimes (id INT PRIMARY KEY, dt DATETIME, t TIME, ts TIMESTAMP NULL,"
                      " dt3 DATETIME(3), t2 TIME(2), t6 TIME(6), ts6 TIMESTAMP(6) NULL);"
                      "SET GLOBAL mysql56_temporal_format=ON;");
        // Taken after every setup statement, so the stream begins with the first statement a test
        // runs.
        startGtid_ = db_.gtidBinlogPos();
    }

    // Each job is a replica with server id 4242 that reports "start-file" until a rotate event
    // arrives. DumpStdout stays false, so Init also waits for the server's first answer and an
    // unusable GTID fails right here.
    void startJob(bool hexBlob = false, const std::vector<ColumnStatMsg> & layouts = {})
    {
        BinlogParserConfig cfg;
        cfg.Host = db_.host();
        cfg.Port = static_cast<uint16_t>(db_.port());
        cfg.User = db_.user();
        cfg.Password = db_.password();
        cfg.Serverid = 4242;
        cfg.Binlogfile = "start-file";
        cfg.BinlogGtid = startGtid_;
        cfg.DumpTables = "d1.*";
        cfg.HexBlob = hexBlob;
        parser_ = NewBinlogParser(cfg);
        Status s = parser_->Init(layouts);
        // On failure this returns from startJob before any thread exists, so job_ stays unjoinable
        // and TearDown does not check it.
        ASSERT_TRUE(s.ok()) << s.message();
        // The jthread hands its stop token to Run, so request_stop cancels a blocked read through
        // the stop callback Run installs. ended_ is set only once Run has returned.
        job_ = std::jthread([this](std::stop_token stop) {
            result_ = parser_->Run(stop, &sink_);
            ended_ = true;
        });
    }

    // A job that is still joinable must still be running: a job that ended by itself would fail
    // the test here, along with the status it returned. Tests that expect the job to end join it
    // themselves, which skips this block.
    void TearDown() override
    {
        if (job_.joinable())
        {
            // Only the stop may end the job.
            EXPECT_FALSE(ended_.load()) << result_.message();
            // This wakes the job's blocked read through Run's stop callback; without it, join
            // would wait for an event that never comes.
            job_.request_stop();
            job_.join();
        }
    }

    // Runs `sql`, waits for `expected.size()` messages and checks their
    // summaries and that each carries the statement's GTID. Returns them.
    std::vector<Message> step(const std::string & sql, const std::vector<std::string> & expected)
    {
        // The count taken before the statement marks where this statement's messages begin.
        size_t from = sink_.size();
        db_.execute(sql);
        // The GTID position is read after the statement has run. In a multi-statement step the
        // only statement that writes the binlog gives the GTID that every checked message must
        // carry.
        return expect(from, db_.gtidBinlogPos(), sql, expected);
    }

    std::vector<Message> expect(size_t from, const std::string & gtid, const std::string & sql,
                                const std::vector<std::string> & expected)
    {
        // Only as many messages as expected are taken from the recorded start.
        std::vector<Message> got = sink_.takeFrom(from, from + expected.size());
        EXPECT_EQ(summaries(got), expected) << sql;
        // Every message except commits must carry the statement's GTID, including the query and
        // 'G' messages.
        for (const auto & m : got)
        {
            if (m.kind == 'X')
                continue;
            EXPECT_EQ(messageGtid(m), gtid) << summary(m);
        }
        return got;
    }

    // Inserts rows into a table, then compares the row message's images with
    // the table's content as the server returns it.
    RowMessage insertAndCompare(const std::string & table, const std::string & values, size_t rows,
                                const std::vector<Column> & columns)
    {
        // The table must hold only the rows this insert adds, because the SELECT reads the whole
        // table and the image count must equal the row count.
        SCOPED_TRACE(table);
        auto got = step("SET SESSION sql_mode=''; INSERT INTO d1." + table + " VALUES " + values,
                        {"R d1." + table + " 13 " + std::to_string(rows), "X"});
        EXPECT_EQ(got.size(), 2u);
        // Stops before got[0] is read when the statement produced a different number of messages.
        if (got.size() != 2)
            return {};
        RowMessage m = decodeRow(got[0].payload);
        std::string select = "SELECT ";
        for (size_t j = 0; j < columns.size(); ++j)
            select += (j ? ", " : "") + columns[j].expr;
        expectImagesMatch(m.Images(), db_.query(select + " FROM d1." + table + " ORDER BY id"), columns);
        return m;
    }

    MariaDbSandbox db_;
    std::string startGtid_;
    RecordingSink sink_;
    std::unique_ptr<BinlogParser> parser_;
    Status result_;
    std::atomic<bool> ended_{false};
    std::jthread job_;
};


TEST_F(ParserE2ETest, EveryColumnTypeMatchesTheServer)
{
    // Covers the minimum and maximum of each signed and unsigned integer width, plus a row that is
    // all NULLs apart from its key.
    auto ints = numbers({"id", "ti", "tu", "si", "su", "mi", "mu", "i", "iu", "bi", "bu"});
    insertAndCompare("ints",
                     "(1,-128,255,-32768,65535,-8388608,16777215,-2147483648,4294967295,"
                     "-9223372036854775808,18446744073709551615),"
                     "(2,127,0,32767,0,8388607,0,2147483647,0,9223372036854775807,0),"
                     "(3,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)",
                     3, ints);

    // The same with the signedness logged in the table map.
    db_.execute("SET GLOBAL binlog_row_metadata=FULL");
    // With full row metadata, the table map also carries each column's signedness. Values above
    // the signed maximum, such as 200 in a TINYINT UNSIGNED, must still decode as unsigned.
    auto got = step("INSERT INTO d1.ints VALUES (4,-1,200,-1,60000,-1,16000000,-1,4000000000,-1,"
                    "18000000000000000000)",
                    {"R d1.ints 13 1", "X"});
    // The setting is global, so it is put back before the remaining inserts of this test.
    db_.execute("SET GLOBAL binlog_row_metadata=NO_LOG");
    ASSERT_EQ(got.size(), 2u);
    // Only the new row is selected, because the table already holds rows 1 to 3.
    expectImagesMatch(decodeRow(got[0].payload).Images(),
                      db_.query("SELECT id, ti, tu, si, su, mi, mu, i, iu, bi, bu FROM d1.ints WHERE id=4"), ints);

    // Decimals compare as quoted text, including a 30-digit DECIMAL(30,10), a scale of 0 and an
    // UNSIGNED column.
    insertAndCompare("nums",
                     "(1,1.5,-2.5e-300,-1234.56,-12345678901234567890.0123456789,0,99999999.9999),"
                     "(2,3.40282e38,1e6,0.01,0.0000000001,-99999,0),"
                     "(3,-0.1,0.1,NULL,NULL,NULL,NULL)",
                     3,
                     {{"id", Form::Number},
                      {"f", Form::Float},
                      {"d", Form::Double},
                      {"dc", Form::Quoted},
                      {"dw", Form::Quoted},
                      {"dz", Form::Quoted},
                      {"du", Form::Quoted}});

    // YEAR is selected as y+0 so it compares as a number, not as text.
    std::vector<Column> times{{"id", Form::Number},  {"d", Form::Quoted},  {"t", Form::Quoted},   {"t3", Form::Quoted},
                              {"t6", Form::Quoted},  {"dt", Form::Quoted}, {"dt6", Form::Quoted}, {"ts", Form::Quoted},
                              {"ts3", Form::Quoted}, {"y+0", Form::Number}};
    // Covers negative and fractional times down to microseconds, zero dates, the TIME range limits
    // of ±838:59:59 and NULL timestamps.
    insertAndCompare("times",
                     "(1,'2024-02-29','-838:59:59','-00:00:01.5','12:34:56.123456','2024-01-02 03:04:05',"
                     "'9999-12-31 23:59:59.999999','2024-06-01 12:00:00','2024-06-01 12:00:00.125',2024),"
                     "(2,'0000-00-00','-00:00:00.5','-01:02:03.004','-00:00:00.000001','0000-00-00 00:00:00',"
                     "'0000-00-00 00:00:00.000000','0000-00-00 00:00:00','1970-01-02 00:00:00.001',0),"
                     "(3,'1000-01-01','838:59:59','00:00:00','-838:59:59.000000','1000-01-01 00:00:00',"
                     "'2000-01-01 00:00:00.5',NULL,NULL,1901)",
                     3, times);

    RowMessage old
        = insertAndCompare("oldtimes",
                           "(1,'2024-01-02 03:04:05','-12:34:56','2024-06-01 12:00:00','2024-01-02 03:04:05.678',"
                           "'-01:02:03.45','-838:59:59.000000','2024-06-01 12:00:00.000001'),"
                           "(2,'0000-00-00 00:00:00','838:59:59','0000-00-00 00:00:00','0000-00-00 00:00:00.000',"
                           "'00:00:00.01','-00:00:00.5','0000-00-00 00:00:00.000000')",
                           2,
                           {{"id", Form::Number},
                            {"dt", Form::Quoted},
                            {"t", Form::Quoted},
                            {"ts", Form::Quoted},
                            {"dt3", Form::Quoted},
                            {"t2", Form::Quoted},
                            {"t6", Form::Quoted},
                            {"ts6", Form::Quoted}});
    // Old forms: type codes 12, 11 and 7, with and without fractions.
    EXPECT_EQ(old.types, (std::vector<uint32_t>{3, 12, 11, 7, 12, 11, 11, 7}));

    // ENUM, SET and BIT columns are selected with +0, so their index, bit mask and bit value
    // compare as numbers. INET6 and UUID are cast to BINARY(16) so that their raw bytes compare as
    // quoted text. The second row mixes control characters and multibyte UTF-8 text.
    insertAndCompare(
        "strs",
        "(1,'abc','x\"y\\\\z',REPEAT('l',300),X'00610000',X'000a0d7f','h\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80',"
        "'b','x,z',b'101010101',b'1111111111111111111111111111111111111111111111111111111111111111',"
        "'::1','123e4567-e89b-12d3-a456-426655440000'),"
        "(2,'',CONCAT('tab',CHAR(9),'bel',CHAR(7)),'',X'',X'',REPEAT('\xc3\xa9',100),NULL,'',0,0,"
        "'fe80::',NULL),"
        "(3,NULL,NULL,NULL,X'ff',NULL,'  trailing  ','c','x,y,z',NULL,NULL,NULL,"
        "'00000000-0000-1000-8000-000000000000')",
        3,
        {{"id", Form::Number},
         {"c", Form::Quoted},
         {"vc", Form::Quoted},
         {"vl", Form::Quoted},
         {"b", Form::Quoted},
         {"vb", Form::Quoted},
         {"cu", Form::Quoted},
         {"e+0", Form::Number},
         {"s+0", Form::Number},
         {"bt+0", Form::Number},
         {"b64+0", Form::Number},
         {"CAST(ip AS BINARY(16))", Form::Quoted},
         {"CAST(u AS BINARY(16))", Form::Quoted}});

    // The MEDIUMBLOB of 90003 bytes and the LONGBLOB of 70000 bytes both go beyond 65535 bytes.
    // The geometry value compares as its raw quoted bytes.
    insertAndCompare("blobs",
                     "(1,X'00ff',CONCAT(X'0001',REPEAT('b',1000)),CONCAT(REPEAT(X'00feff',30000),'end'),"
                     "REPEAT('L',70000),'t\\'ext\\n','{\"k\": [1, \"v\"]}',ST_GeomFromText('POINT(1 2)')),"
                     "(2,'',NULL,'',NULL,'',NULL,NULL)",
                     2,
                     {{"id", Form::Number},
                      {"tb", Form::Quoted},
                      {"bl", Form::Quoted},
                      {"mb", Form::Quoted},
                      {"lb", Form::Quoted},
                      {"tx", Form::Quoted},
                      {"j", Form::Quoted},
                      {"g", Form::Quoted}});
}

TEST_F(ParserE2ETest, StatementsSpanningSeveralEventsAndTables)
{
    // 60 rows of 1000 bytes do not fit one rows event: one row message.
    step("INSERT INTO d1.many (pad) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<60)"
         " SELECT REPEAT('p', 1000) FROM s",
         {"R d1.many 13 60", "X"});

    // A multi-table UPDATE: each table's images under its own name and layout.
    auto before = db_.query("SELECT id, v FROM d1.ma ORDER BY id");
    auto beforeB = db_.query("SELECT id, w FROM d1.mb ORDER BY id");
    // Each updated row gives a before image and an after image, so two rows per table count as 4.
    auto got = step("UPDATE d1.ma JOIN d1.mb USING (id) SET ma.v = ma.v + 10, mb.w = mb.w + 20",
                    {"R d1.ma 14 4", "R d1.mb 14 4", "X"});
    auto after = db_.query("SELECT id, v FROM d1.ma ORDER BY id");
    auto afterB = db_.query("SELECT id, w FROM d1.mb ORDER BY id");
    auto cols = numbers({"id", "v"});
    ASSERT_EQ(got.size(), 3u);
    // Each table's message is checked against that table's before and after rows, interleaved as
    // before0, after0, before1, after1 to match the image order.
    for (auto [message, b, a, second] :
         {std::tuple{&got[0], &before, &after, "v"}, std::tuple{&got[1], &beforeB, &afterB, "w"}})
    {
        RowMessage m = decodeRow(message->payload);
        EXPECT_EQ(m.names, (std::vector<std::string>{"id", second}));
        std::vector<MariaDbSandbox::Row> pairs;
        for (size_t i = 0; i < b->size(); ++i)
        {
            pairs.push_back((*b)[i]);
            pairs.push_back((*a)[i]);
        }
        expectImagesMatch(m.Images(), pairs, cols);
    }

    // A multi-table DELETE.
    got = step("DELETE d1.ma, d1.mb FROM d1.ma JOIN d1.mb USING (id) WHERE ma.id = 1",
               {"R d1.ma 15 1", "R d1.mb 15 1", "X"});

    // INSERT ... ON DUPLICATE KEY UPDATE: the update and the insert apart.
    got = step("INSERT INTO d1.mb VALUES (2,5),(7,7) ON DUPLICATE KEY UPDATE w = w + 100",
               {"R d1.mb 14 2", "R d1.mb 13 1", "X"});
    // got[1] holds the inserted row 7, which comes after the update of row 2.
    ASSERT_EQ(got.size(), 3u);
    expectImagesMatch(decodeRow(got[1].payload).Images(), db_.query("SELECT id, w FROM d1.mb WHERE id = 7"), cols);

    // REPLACE of an existing row.
    step("REPLACE INTO d1.mb VALUES (7, 70)", {"R d1.mb 14 2", "X"});

    // A trigger writes to a second table inside the statement.
    step("INSERT INTO d1.src VALUES (1,1),(2,2)",
         {"R d1.src 13 1", "R d1.audit 13 1", "R d1.src 13 1", "R d1.audit 13 1", "X"});
}

TEST_F(ParserE2ETest, FilterMinimalImagesCompressionAndDdl)
{
    // A filtered table: one GTID message per written rows event, nothing for
    // updates and deletes; queries pass whatever the filter.
    step("INSERT INTO d2.f VALUES (3,3),(4,4)", {"G", "X"});
    // Updates and deletes on a filtered table leave only the commit message.
    step("UPDATE d2.f SET v = v + 1", {"X"});
    step("DELETE FROM d2.f WHERE id = 4", {"X"});
    // In a statement that touches both databases, only the d1 table's images come through.
    step("UPDATE d1.ma JOIN d2.f USING (id) SET ma.v = 0, f.v = 0", {"R d1.ma 14 4", "X"});
    // A DDL statement gives its query message and no commit message.
    step("CREATE TABLE d2.g (a INT)", {"Q CREATE TABLE d2.g (a INT)"});

    // A minimal image: the absent columns are nulls.
    auto got = step("SET SESSION binlog_row_image=MINIMAL; UPDATE d1.ma SET v = 42 WHERE id = 2;"
                    " SET SESSION binlog_row_image=FULL",
                    {"R d1.ma 14 2", "X"});
    ASSERT_EQ(got.size(), 2u);
    // With a minimal image, the before image holds only the key and the after image only the
    // changed column; every other column reads "<nil>".
    EXPECT_EQ(decodeRow(got[0].payload).Images(),
              (std::vector<std::vector<std::string>>{{"2", "<nil>"}, {"<nil>", "42"}}));

    // Compressed events: the statement arrives as written.
    db_.execute("SET GLOBAL log_bin_compress=ON; SET GLOBAL log_bin_compress_min_len=10");
    // A minimum length of 10 makes even this short statement large enough to be compressed.
    step("CREATE TABLE d1.packed (id INT PRIMARY KEY, note VARCHAR(200))",
         {"Q CREATE TABLE d1.packed (id INT PRIMARY KEY, note VARCHAR(200))"});
    got = step("INSERT INTO d1.packed VALUES (1, REPEAT('compressible ', 10))", {"R d1.packed 13 1", "X"});
    // The setting is global, so it is turned back off once the compressed events have been
    // produced.
    db_.execute("SET GLOBAL log_bin_compress=OFF");
    ASSERT_EQ(got.size(), 2u);
    expectImagesMatch(decodeRow(got[0].payload).Images(), db_.query("SELECT id, note FROM d1.packed"),
                      {{"id", Form::Number}, {"note", Form::Quoted}});
}

TEST_F(ParserE2ETest, LayoutMismatchEndsTheJob)
{
    // A controller layout with the wrong column count for d1.ma.
    std::vector<ColumnStatMsg> change(1);
    // d1.ma has two columns, so a layout with one column cannot match its table map.
    change[0].TableName = "d1.ma";
    change[0].ModType = ModSet;
    change[0].ColumnStat = {ColumnParam{"only", 0, "", false}};
    parser_->ApplyLayoutChanges(change);
    // The update's rows event makes the job fail on the mismatch, so Run returns with no stop
    // request.
    db_.execute("UPDATE d1.ma SET v = v + 1");
    // After this join, job_ is no longer joinable, so TearDown skips its check that the job is
    // still running.
    job_.join(); // Run returns on its own
    EXPECT_FALSE(result_.ok());
    EXPECT_NE(result_.message().find("is not equal ColumnType len"), std::string::npos) << result_.message();
}

TEST_F(ParserE2ETest, TypeWordsCarryTheColumnFlags)
{
    auto got = step("INSERT INTO d1.flags (id, b, vb, c, e, tx) VALUES (1, 'a', 'b', 'c', 'q', 't')",
                    {"R d1.flags 13 1", "X"});
    ASSERT_EQ(got.size(), 2u);
    RowMessage m = decodeRow(got[0].payload);
    // Catalogue texts longer than the first read (a long default, a long ENUM)
    // are read whole.
    EXPECT_EQ(m.names, (std::vector<std::string>{"id", "ts", "dt", "g", "s", "b", "vb", "c", "e", "tx", "ld", "le"}));
    // Each type word is the server's field type code combined with flag bits. Columns with a
    // current-timestamp default, generated columns and binary strings carry their flags, while
    // CHAR, ENUM and TEXT do not.
    EXPECT_EQ(m.types,
              (std::vector<uint32_t>{3, 17 | ColumnCurrentTimestamp, 18 | ColumnCurrentTimestamp,
                                     3 | ColumnGenerateFlag, 3 | ColumnGenerateFlag, 254 | ColumnBinaryFlag,
                                     15 | ColumnBinaryFlag, 254, 254, 252, 15, 254}));
    // ld is left out of the insert, so it takes its 300-character default, which the catalogue
    // text must hold whole.
    EXPECT_EQ(m.Images()[0][10], "\"" + std::string(300, 'd') + "\"");
    // The zero padding of BINARY comes back, as the server returns it.
    EXPECT_EQ(m.Images()[0][5], "\"a\\x00\"");
}

class HexBlobE2ETest : public ParserE2ETest
{
protected:
    void SetUp() override
    {
        prepare();
        // With hex blobs on, the job is started on the same prepared schema.
        startJob(/*hexBlob=*/true);
    }
};

TEST_F(HexBlobE2ETest, BlobsAsHexOtherValuesQuoted)
{
    auto got = step("INSERT INTO d1.blobs (id, tb, bl, tx) VALUES (1, X'00ff', '', 'text')", {"R d1.blobs 13 1", "X"});
    ASSERT_EQ(got.size(), 2u);
    // Only BLOB and TEXT values become hex: an empty blob gives "0x", and the TEXT 'text' gives
    // its bytes in hex. Columns left out of the insert stay "<nil>".
    EXPECT_EQ(decodeRow(got[0].payload).Images()[0],
              (std::vector<std::string>{"1", "0x00ff", "0x", "<nil>", "<nil>", "0x74657874", "<nil>", "<nil>"}));
    got = step("INSERT INTO d1.strs (id, vb) VALUES (1, X'00ff')", {"R d1.strs 13 1", "X"});
    ASSERT_EQ(got.size(), 2u);
    // VARBINARY is not a blob, so it stays quoted with escaped bytes.
    EXPECT_EQ(decodeRow(got[0].payload).Images()[0][5], "\"\\x00\\xff\"");
}

class ControllerLayoutE2ETest : public ParserE2ETest
{
protected:
    void SetUp() override
    {
        prepare();
        // Gives Init a controller layout for d1.ints with 11 names, c0 to c10, one for each column
        // of the table.
        std::vector<ColumnStatMsg> layouts(1);
        layouts[0].TableName = "d1.ints";
        layouts[0].ModType = ModSet;
        for (int j = 0; j < 11; ++j)
            layouts[0].ColumnStat.push_back({"c" + std::to_string(j), 0, "", false});
        startJob(false, layouts);
    }
};

TEST_F(ControllerLayoutE2ETest, UnsignedValuesWithTheControllersNames)
{
    auto got = step("INSERT INTO d1.ints VALUES (1,-1,255,-1,65535,-1,16777215,-1,4294967295,-1,18446744073709551615)",
                    {"R d1.ints 13 1", "X"});
    ASSERT_EQ(got.size(), 2u);
    RowMessage m = decodeRow(got[0].payload);
    EXPECT_EQ(m.names[10], "c10");
    // Without full row metadata the type codes carry no signedness, yet the maximum unsigned
    // values must still equal what the server returns.
    EXPECT_EQ(m.types, (std::vector<uint32_t>{3, 1, 1, 2, 2, 9, 9, 3, 3, 8, 8}));
    expectImagesMatch(m.Images(), db_.query("SELECT id, ti, tu, si, su, mi, mu, i, iu, bi, bu FROM d1.ints"),
                      numbers({"id", "ti", "tu", "si", "su", "mi", "mu", "i", "iu", "bi", "bu"}));
}

class GoneTableE2ETest : public ParserE2ETest
{
protected:
    // Only the schema is prepared here, so the test can change tables before it starts the job
    // itself.
    void SetUp() override { prepare(); }
};

TEST_F(GoneTableE2ETest, FailedLayoutQueryEndsTheJob)
{
    // By the time the job reads the table map, the table is gone: the
    // catalogue has no columns for it, and the job stops with a logged error.
    db_.execute("CREATE TABLE d1.gone (a INT, b INT); INSERT INTO d1.gone VALUES (1, 2); DROP TABLE d1.gone");
    // The stream starts before the table was created, so the job replays its table map after the
    // table is gone.
    startJob();
    job_.join();
    EXPECT_NE(result_.message().find("get schema: d1, table: gone columnCount 0 is not equal TableMap columnCount 2"),
              std::string::npos)
        << result_.message();
    // The sink holds only the CREATE statement's query message, because the job failed on the
    // insert's table map before sending any row message.
    EXPECT_EQ(summaries(sink_.takeFrom(0, 0)), (std::vector<std::string>{"Q CREATE TABLE d1.gone (a INT, b INT)"}));
}

} // namespace
} // namespace dump
