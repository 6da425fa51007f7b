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

// The rows of the account tables of the database mysql (any letter case)
// print every value as ***, their column names kept; a table of the same name
// in another database, or another table of mysql, prints its values.
TEST(EventPrinterRowsTest, AccountTableRowsShowNoValue)
{
    const std::vector<std::pair<std::pair<std::string, std::string>, bool>> tables = {
        {{"mysql", "user"}, true},        {{"mysql", "global_priv"}, true},
        {{"mysql", "servers"}, true},     {{"mysql", "slave_master_info"}, true},
        {{"MySQL", "Global_Priv"}, true}, {{"mysql", "db"}, false},
        {{"mysql", "users"}, false},      {{"shop", "user"}, false},
        {{"shop", "servers"}, false},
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
