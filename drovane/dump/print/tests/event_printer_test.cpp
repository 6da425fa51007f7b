// Standalone rendering: the names of event and column types, the rows of the
// account tables, whose values are never printed, and which statements are
// masked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include <mysql.h>
#include <mariadb_rpl.h>

#include "dump/print/event_printer.h"

namespace dump
{
namespace
{

TEST(EventPrinterNamesTest, KnownAndUnknownCodes)
{
    EXPECT_EQ(EventTypeName(2), "QueryEvent");
    EXPECT_EQ(EventTypeName(162), "MariadbGTIDEvent");
    EXPECT_EQ(EventTypeName(23), "WriteRowsEventV1");
    EXPECT_EQ(EventTypeName(200), "UnknownEvent");
    EXPECT_EQ(ColumnTypeName(15), "VARCHAR");
    EXPECT_EQ(ColumnTypeName(100), "UNKNOWN");
}

constexpr char kTypeVarchar = 15;

// Events of a table of two VARCHAR(32) columns, Host and Password, over
// buffers the factory keeps alive: it must outlive the printer, which keeps
// table maps.
class RowEvents
{
public:
    // The table map of db.table, with its column names.
    EventPtr tableMap(std::uint64_t id, const std::string & db, const std::string & table)
    {
        const std::string names = std::string("\x04") + "Host" + "\x08" + "Password";
        std::string & raw
            = keep(std::string(2, kTypeVarchar) + std::string("\x20\x00\x20\x00", 4) + names + db + table);
        EventPtr ev = blank(TABLE_MAP_EVENT, raw);
        auto & tm = ev->event.table_map;
        tm.table_id = id;
        tm.column_count = 2;
        tm.column_types = {raw.data(), 2};
        tm.metadata = {raw.data() + 2, 4};
        tm.column_names = {reinterpret_cast<const unsigned char *>(raw.data()) + 6, names.size()};
        tm.database = {raw.data() + 6 + names.size(), db.size()};
        tm.table = {raw.data() + 6 + names.size() + db.size(), table.size()};
        return ev;
    }
    // A write-rows event of one row (host, password) that ends its statement.
    EventPtr writeRow(std::uint64_t id, const std::string & host, const std::string & password)
    {
        std::string & bitmap = keep("\x03");
        std::string & data = keep(std::string(1, '\0') + char(host.size()) + host + char(password.size()) + password);
        EventPtr ev = blank(WRITE_ROWS_EVENT, bitmap);
        auto & r = ev->event.rows;
        r.type = WRITE_ROWS;
        r.table_id = id;
        r.flags = STMT_END_F;
        r.column_count = 2;
        r.column_bitmap = reinterpret_cast<unsigned char *>(bitmap.data());
        r.row_data = data.data();
        r.row_data_size = data.size();
        return ev;
    }

private:
    std::string & keep(std::string s) { return buffers_.emplace_back(std::move(s)); }
    static EventPtr blank(mariadb_rpl_event type, std::string & raw)
    {
        EventPtr ev(static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event))));
        ev->event_type = type;
        ev->raw_data = reinterpret_cast<unsigned char *>(raw.data());
        ev->raw_data_size = raw.size();
        return ev;
    }
    std::deque<std::string> buffers_;
};

// The rows of the account tables and of the program tables (proc, event) of
// the database mysql (any letter case) print every value as ***, their
// column names kept; a table of the same name in another database, or
// another table of mysql, prints its values.
TEST(EventPrinterRowsTest, AccountTableRowsShowNoValue)
{
    const std::vector<std::pair<std::pair<std::string, std::string>, bool>> tables = {
        {{"mysql", "user"}, true},        {{"mysql", "global_priv"}, true},
        {{"mysql", "servers"}, true},     {{"mysql", "slave_master_info"}, true},
        {{"MySQL", "Global_Priv"}, true}, {{"mysql", "db"}, false},
        {{"mysql", "users"}, false},      {{"shop", "user"}, false},
        {{"shop", "servers"}, false},     {{"mysql", "proc"}, true},
        {{"MYSQL", "Event"}, true},       {{"mysql", "procs_priv"}, false},
        {{"mysql", "help_topic"}, false}, {{"shop", "proc"}, false},
        {{"shop", "event"}, false},
    };
    RowEvents events;
    EventPrinter printer;
    std::uint64_t id = 70;
    for (const auto & [name, masked] : tables)
    {
        const auto & [db, table] = name;
        SCOPED_TRACE(std::string(db).append(".").append(table));
        printer.Render(events.tableMap(++id, db, table));
        const std::string text = printer.Render(events.writeRow(id, "h1", "hunter2"));
        if (masked)
        {
            EXPECT_NE(text.find("Row 1: Host=***, Password=***\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        }
        else
        {
            EXPECT_NE(text.find("hunter2"), std::string::npos) << text;
        }
    }
}

// A statement event of `type`, its text in `raw`, in the default database
// `schema` (query events only).
EventPtr statementEvent(mariadb_rpl_event type, std::string & raw, const std::string & schema)
{
    EventPtr ev(static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event))));
    ev->event_type = type;
    ev->raw_data = reinterpret_cast<unsigned char *>(raw.data());
    ev->raw_data_size = raw.size();
    if (type == ANNOTATE_ROWS_EVENT)
    {
        ev->event.annotate_rows.statement = {raw.data(), raw.size()};
    }
    else
    {
        ev->event.query.statement = {raw.data(), raw.size()};
        ev->event.query.database = {const_cast<char *>(schema.data()), schema.size()};
    }
    return ev;
}

// Account tables named without their database: secret in a query event whose
// default database is mysql (any letter case), not in another; in an
// annotate-rows event, which carries no database, and in a query event run
// without a default database, secret when the statement writes to them.
// Inside a stored program the program's own database decides. (A server folds
// a database name's case only when it stores names in lower case, and then
// logs the folded name: `MySQL` comes from a binlog of another server.)
TEST(EventPrinterStatementsTest, UnqualifiedAccountTablesByTheEventsDatabase)
{
    struct Case
    {
        mariadb_rpl_event type;
        std::string schema;
        std::string statement;
        bool masked;
    };
    const std::vector<Case> cases = {
        {QUERY_EVENT, "mysql", "UPDATE user SET note = 'hunter2'", true},
        {QUERY_EVENT, "mysql", "INSERT INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')", true},
        {QUERY_EVENT, "shop", "UPDATE user SET note = 'hunter2'", false},
        {QUERY_EVENT, "MySQL", "UPDATE user SET note = 'hunter2'", true},
        {QUERY_EVENT, "MYSQL", "INSERT INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')", true},
        {QUERY_EVENT, "", "INSERT INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')", true},
        {QUERY_EVENT, "", "UPDATE user SET note = 'hunter2'", true},
        {QUERY_EVENT, "", "REPLACE INTO global_priv VALUES ('%', 'a', CONCAT('hunter2'))", true},
        {QUERY_EVENT, "shop",
         "CREATE PROCEDURE mysql.p() REPLACE INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')",
         true},
        {QUERY_EVENT, "",
         "CREATE PROCEDURE mysql.p() REPLACE INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')",
         true},
        {QUERY_EVENT, "MySQL", "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO UPDATE servers SET Host = 'hunter2'", true},
        // A statement that names an account table after the credential (a
        // server that takes WITH before INSERT).
        {QUERY_EVENT, "shop",
         "WITH x AS (SELECT 'hunter2' p) INSERT INTO mysql.global_priv SELECT 'localhost', 'b', "
         "JSON_OBJECT('access', 0) FROM x",
         true},
        {ANNOTATE_ROWS_EVENT, "", "LOAD DATA INFILE 'f' INTO TABLE user (Host) SET User = 'hunter2'", true},
        {ANNOTATE_ROWS_EVENT, "", "INSERT INTO global_priv VALUES ('%', 'a', 'hunter2')", true},
        {ANNOTATE_ROWS_EVENT, "", "INSERT INTO shop.items SELECT 'hunter2' FROM dual", false},
        // ANALYZE runs the statement it analyses: a write writes.
        {QUERY_EVENT, "", "ANALYZE UPDATE servers s, (SELECT 'hunter2' AS p) AS x SET s.Password = x.p", true},
        {ANNOTATE_ROWS_EVENT, "", "ANALYZE FORMAT=JSON INSERT INTO user SELECT '%', 'hunter2'", true},
        // A lone dot, and a byte latin1 takes as a blank.
        {QUERY_EVENT, "", "REPLACE INTO .servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", true},
        {QUERY_EVENT, "", "REPLACE INTO servers\xA0VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", true},
        // A program written as a row of mysql's program tables (in statement
        // format); a table of the same name elsewhere is an application's.
        {QUERY_EVENT, "shop", "UPDATE mysql.proc SET body = CONCAT('ALTER USER u IDEN', 'TIFIED BY ''hunter2''')",
         true},
        {QUERY_EVENT, "mysql", "UPDATE Event SET body = CONCAT('x', 'hunter2')", true},
        {QUERY_EVENT, "shop", "UPDATE proc SET body = 'hunter2'", false},
        // A column or a function named user is no table.
        {QUERY_EVENT, "", "INSERT INTO d.t2 (user, note) VALUES ('bob', 'hunter2')", false},
        {ANNOTATE_ROWS_EVENT, "", "INSERT INTO d.t3 VALUES (1, USER(), 'hunter2')", false},
        // Application data after a key that names a secret: with one accented
        // letter, or a credential URL whose slashes are escaped.
        {QUERY_EVENT, "shop", "INSERT INTO app.cfg VALUES ('p\xC3\xA4ssword', 'hunter2')", true},
        {QUERY_EVENT, "shop", "INSERT INTO app.cfg VALUES ('k', 'postgres:\\/\\/app:hunter2@db1/app')", true},
        {QUERY_EVENT, "shop", "INSERT INTO app.cfg VALUES ('pass\xC3\xA9', 'hunter2')", false},
    };
    EventPrinter printer;
    for (const Case & c : cases)
    {
        SCOPED_TRACE(c.statement);
        std::string raw = c.statement;
        const std::string text = printer.Render(statementEvent(c.type, raw, c.schema));
        EXPECT_EQ(text.find("hunter2") == std::string::npos, c.masked) << text;
        EXPECT_NE(text.find("Query: " + c.statement.substr(0, 15)), std::string::npos) << text;
    }
}

// What a sequence of events prints: a statement (a query event in the
// default database `schema`, or an annotate-rows event) or a row
// ("hunter2") written to db.table, and whether "hunter2" is masked in it.
struct FollowStep
{
    enum Kind
    {
        Query,
        Annotate,
        Row,
        Gtid // a transaction's start
    } kind;
    std::string schemaOrDb;
    std::string text; // the statement, or the table's name
    bool masked;
};

std::vector<std::string> printSteps(const std::vector<FollowStep> & steps)
{
    RowEvents events;
    EventPrinter printer;
    std::vector<std::string> printed;
    std::deque<std::string> raws;
    std::uint64_t id = 100;
    for (const FollowStep & step : steps)
    {
        if (step.kind == FollowStep::Gtid)
        {
            EventPtr ev(static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event))));
            ev->event_type = GTID_EVENT;
            printed.push_back(printer.Render(std::move(ev)));
            continue;
        }
        if (step.kind == FollowStep::Row)
        {
            printer.Render(events.tableMap(++id, step.schemaOrDb, step.text));
            printed.push_back(printer.Render(events.writeRow(id, "h1", "hunter2")));
            continue;
        }
        std::string & raw = raws.emplace_back(step.text);
        printed.push_back(printer.Render(
            statementEvent(step.kind == FollowStep::Query ? QUERY_EVENT : ANNOTATE_ROWS_EVENT, raw, step.schemaOrDb)));
    }
    return printed;
}

// A table that may hold an account table's rows under another name is
// followed: an account table renamed (and back), swapped in, exchanged with
// a partition, or copied out by CREATE TABLE ... SELECT or INSERT ...
// SELECT (as the server writes each in row and in statement format), and
// every table such a statement names, by the words of its names whatever
// hides them. Its rows print as an account table's, and a statement that
// names it has every literal masked. Tables no such statement names print
// their values.
TEST(EventPrinterFollowTest, TablesThatMayHoldAccountRows)
{
    using Q = FollowStep;
    const std::string serverRow = "VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')";
    // (A transaction's start, G, ends what a statement before it wrote as
    // rows.)
    const FollowStep G = {Q::Gtid, "", "", false};
    const std::vector<std::pair<const char *, std::vector<FollowStep>>> cases = {
        {"renamed out and back",
         {{Q::Query, "d", "RENAME TABLE mysql.servers TO test.x", false},
          G,
          {Q::Row, "test", "x", true},
          G,
          {Q::Query, "d", "INSERT INTO test.x " + serverRow, true},
          G,
          {Q::Query, "d", "RENAME TABLE test.x TO mysql.servers", false},
          G,
          {Q::Row, "test", "y", false},
          G,
          {Q::Query, "d", "INSERT INTO test.y VALUES ('hunter2')", false}}},
        {"an account table's own name in another database",
         {{Q::Query, "d", "RENAME TABLE mysql.user TO test.user", false},
          {Q::Query, "d", "RENAME TABLE mysql.global_priv TO servers", false},
          G,
          {Q::Row, "test", "user", true},
          {Q::Row, "d", "servers", true}}},
        {"ALTER TABLE RENAME",
         {{Q::Query, "d", "ALTER TABLE mysql.servers RENAME TO mysql.s2", false}, G, {Q::Row, "mysql", "s2", true}}},
        {"swapped in",
         {{Q::Query, "d", "CREATE TABLE test.x LIKE mysql.servers", false},
          G,
          {Q::Row, "test", "x", true},
          G,
          {Q::Query, "d", "RENAME TABLE mysql.servers TO test.old, test.x TO mysql.servers", false},
          G,
          {Q::Row, "test", "old", true}}},
        {"exchanged with a partition",
         {{Q::Query, "d", "ALTER TABLE test.p EXCHANGE PARTITION p0 WITH TABLE mysql.servers", false},
          G,
          {Q::Row, "TEST", "P", true}}},
        {"named alone in mysql, or behind a comment, a quote, a blank byte",
         {{Q::Query, "mysql", "RENAME TABLE servers TO test.a", false},
          {Q::Query, "d", "RENAME TABLE `mysql` . /* c */ `servers` TO test.`b c`", false},
          {Q::Query, "d", "RENAME TABLE mysql.servers\xA0TO test.`select`", false},
          {Q::Query, "d", "RENAME TABLE mysql.servers TO /*'*/ test.e /*'*/", false},
          {Q::Query, "d", "RENAME TABLE mysql.servers TO test.f -- '\n", false},
          G,
          {Q::Row, "test", "a", true},
          {Q::Row, "test", "b c", true},
          {Q::Row, "test", "select", true},
          {Q::Row, "test", "e", true},
          {Q::Row, "test", "f", true}}},
        {"a name without an ASCII word",
         {{Q::Query, "d", "RENAME TABLE mysql.servers TO test.\xC3\xA4\xC3\xA4", false},
          G,
          {Q::Row, "test", "\xC3\xA4\xC3\xA4", true},
          {Q::Row, "test", "\xC3\xB6", true},
          {Q::Row, "test", "z", false}}},
        {"moved on from a followed table",
         {{Q::Query, "d", "RENAME TABLE mysql.servers TO test.a", false},
          G,
          {Q::Query, "d", "RENAME TABLE test.a TO test.b", false},
          G,
          {Q::Query, "d", "CREATE TABLE test.c AS SELECT * FROM test.b", false},
          G,
          {Q::Row, "test", "c", true}}},
        {"CREATE TABLE ... SELECT in row format: the rows after its CREATE TABLE",
         {{Q::Query, "test", "CREATE TABLE `c` (\n  `Password` char(64) NOT NULL DEFAULT ''\n)", false},
          {Q::Row, "test", "c", true},
          {Q::Query, "test", "COMMIT", false},
          G,
          {Q::Row, "test", "other", false},
          G,
          {Q::Row, "test", "c", true}}},
        {"INSERT ... SELECT with an annotate-rows event",
         {G,
          {Q::Annotate, "", "INSERT INTO test.t2 SELECT Password FROM mysql.servers", false},
          {Q::Row, "test", "t2", true},
          G,
          {Q::Annotate, "", "INSERT INTO test.t3 VALUES (1)", false},
          {Q::Row, "test", "t3", false},
          G,
          {Q::Row, "test", "t2", true}}},
        {"an UPDATE that reads an account table",
         {G,
          {Q::Query, "d", "UPDATE test.t4 t, mysql.servers s SET t.p = s.Password", false},
          G,
          {Q::Row, "test", "t4", true}}},
        {"a program table copied or moved out",
         {{Q::Query, "d", "CREATE TABLE test.pc LIKE mysql.proc", false},
          G,
          {Q::Row, "test", "pc", true},
          G,
          {Q::Query, "mysql", "RENAME TABLE Event TO test.ev", false},
          G,
          {Q::Row, "test", "ev", true},
          {Q::Row, "test", "proc", false}}},
        {"a program table's name in another database",
         {{Q::Query, "shop", "CREATE TABLE archive LIKE event", false},
          {Q::Query, "shop", "CREATE TABLE procs AS SELECT * FROM shop.proc", false},
          G,
          {Q::Row, "shop", "archive", false},
          {Q::Row, "shop", "event", false}}},
        {"a copy named as a program table",
         {{Q::Query, "d", "CREATE TABLE d.proc AS SELECT * FROM mysql.servers", false},
          {Q::Query, "d", "CREATE TABLE d.event AS SELECT * FROM mysql.servers", false},
          G,
          {Q::Query, "d", "UPDATE d.proc SET Host = 'hunter2'", true},
          {Q::Query, "d", "UPDATE event SET Host = 'hunter2'", true},
          {Q::Row, "d", "proc", true}}},
        {"statements that copy no account rows",
         {{Q::Query, "d", "RENAME TABLE test.a TO test.b", false},
          {Q::Query, "mysql", "RENAME USER a TO b", false},
          {Q::Query, "mysql", "CREATE USER c", false},
          {Q::Query, "mysql", "UPDATE user SET note = 'x' WHERE User = 'q'", false},
          {Q::Query, "d", "INSERT INTO mysql.servers " + serverRow, true},
          {Q::Query, "d", "CREATE PROCEDURE mysql.p() REPLACE INTO servers " + serverRow, true},
          {Q::Query, "shop", "CREATE TABLE users LIKE customers", false},
          G,
          {Q::Query, "d", "INSERT INTO test.q VALUES (1)", false},
          {Q::Row, "test", "q", false},
          G,
          {Q::Row, "test", "b", false},
          {Q::Row, "test", "c", false},
          {Q::Row, "test", "note", false},
          {Q::Row, "test", "users", false},
          {Q::Row, "test", "s1", false},
          {Q::Query, "d", "INSERT INTO test.b VALUES ('hunter2')", false}}},
    };
    for (const auto & [name, steps] : cases)
    {
        SCOPED_TRACE(name);
        const std::vector<std::string> printed = printSteps(steps);
        for (size_t i = 0; i < steps.size(); ++i)
        {
            if (steps[i].kind != FollowStep::Row && steps[i].text.find("hunter2") == std::string::npos)
                continue;
            EXPECT_EQ(printed[i].find("hunter2") == std::string::npos, steps[i].masked) << steps[i].text << "\n"
                                                                                        << printed[i];
        }
    }
}

// Past its bound on followed words, every table's rows are masked.
TEST(EventPrinterFollowTest, PastTheBoundEveryTableIsFollowed)
{
    std::string words;
    for (int i = 0; i < 4200; ++i)
        words += " w" + std::to_string(i);
    const std::vector<std::string> printed = printSteps({
        {FollowStep::Row, "shop", "items", false},
        {FollowStep::Query, "d", "CREATE TABLE test.x LIKE mysql.servers /*" + words + " */", false},
        {FollowStep::Row, "shop", "items", true},
    });
    EXPECT_NE(printed[0].find("hunter2"), std::string::npos);
    EXPECT_EQ(printed[2].find("hunter2"), std::string::npos) << printed[2];
}

// The server logs an event's statement as one: no ';' in it ends what a
// secret word began, in a query or an annotate-rows event.
TEST(EventPrinterStatementsTest, AnEventIsOneStatement)
{
    const std::vector<std::string> statements = {
        "ALTER USER a IDENTIFIED BY 'x'; SELECT 'hunter2'",
        "SET STATEMENT max_statement_time=0 FOR ALTER EVENT d.e DO BEGIN DECLARE pw TEXT DEFAULT 'hunter2'; "
        "EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(pw)); END",
    };
    EventPrinter printer;
    for (const std::string & statement : statements)
        for (mariadb_rpl_event type : {QUERY_EVENT, ANNOTATE_ROWS_EVENT})
        {
            SCOPED_TRACE(statement);
            std::string raw = statement;
            const std::string text = printer.Render(statementEvent(type, raw, "shop"));
            EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        }
}

// A statement without a secret word prints as it came, whatever its quoting,
// comments and characters: text in other scripts is no secret word, nor is a
// word that merely holds PREPARE or EXECUTE.
TEST(EventPrinterStatementsTest, WithoutSecretWordsPrintAsTheyCame)
{
    const std::vector<std::string> statements = {
        "INSERT INTO t VALUES (1, 'it''s \\\\ \"q\" -- x', /*! 2 */ 3) # c",
        "CREATE TABLE \"t\" (a INT DEFAULT 5, [b] INT) COMMENT 'a\\' \"", // every quoting mode
        "INSERT INTO t VALUES (1, '日本語', 'Москва'), (2, 'Müller', 'ÉÉÉÉ')",
        "UPDATE t SET city = 'Санкт-Петербург', n = 7 WHERE id = 1",
        "CREATE TABLE t (a VARCHAR(9) DEFAULT '未設定') COMMENT 'Города и люди'",
        "CREATE TABLE t_gbk (a INT) COMMENT '\xd6\xd0\xce\xc4\x95\\\xb1\xed', DEFAULT CHARSET=gbk",
        "CREATE TABLE 東京都 (a INT DEFAULT 5)",
        // PREPARE and EXECUTE are secret only as whole words.
        "INSERT INTO orders (id, prepared_by, total) VALUES (1, 'bob', 9.5)",
        "INSERT INTO log VALUES (1, 'job executed fine', 'x')",
    };
    EventPrinter printer;
    for (const std::string & statement : statements)
    {
        std::string raw = statement;
        const std::string text = printer.Render(statementEvent(QUERY_EVENT, raw, "shop"));
        EXPECT_NE(text.find("Query: " + statement + "\n"), std::string::npos) << text;
    }
}

} // namespace
} // namespace dump
