/*
 * Runs administration statements through SqlHandler in both modes and on both transports, and
 * compares the exact reply bytes. replyTo frames each request: on the socket it puts the 'm'
 * flavour byte first and counts that byte in the length. It then copies the reply out of result().
 * The rewrite must echo each statement with a semicolon, which on the socket comes under a count
 * word as one length-prefixed item. The description must be one undescribed object, led by a
 * length word and a count of 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "handler/sql_handler.h"
#include "handler/tests/reply_bytes.h"

/// The administration statements (transactions, USE and FLUSH, table
/// maintenance, servers, tablespaces, logfile groups, spatial reference
/// systems, ALTER INSTANCE, UNLOCK and LOCK INSTANCE) through the request
/// handler: the rewrite passes them through, the description gives the
/// object of an undescribed statement.

namespace
{

/// One statement of every family, written without its closing semicolon.
constexpr const char * statements[] = {
    "UNLOCK TABLES",
    "LOCK INSTANCE FOR BACKUP",
    "UNLOCK INSTANCE",
    "USE shop",
    "FLUSH NO_WRITE_TO_BINLOG BINARY LOGS, RELAY LOGS FOR CHANNEL c1",
    "FLUSH TABLES t1, t2 WITH READ LOCK",
    "SAVEPOINT sp1",
    "ROLLBACK WORK TO SAVEPOINT sp1",
    "RELEASE SAVEPOINT sp1",
    "START TRANSACTION READ ONLY, WITH CONSISTENT SNAPSHOT",
    "BEGIN WORK",
    "COMMIT AND NO CHAIN NO RELEASE",
    "ROLLBACK",
    "ANALYZE NO_WRITE_TO_BINLOG TABLE t1, db.t2 UPDATE HISTOGRAM ON c1 WITH 16 BUCKETS",
    "CHECK TABLE t1 FOR UPGRADE, QUICK",
    "CHECKSUM TABLE t1 EXTENDED",
    "OPTIMIZE LOCAL TABLE t1",
    "REPAIR TABLE t1 USE_FRM",
    "CREATE SERVER s1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '10.0.0.1', DATABASE 'db', USER 'u', PORT 3306)",
    "ALTER SERVER s1 OPTIONS (USER 'v')",
    "DROP SERVER IF EXISTS s1",
    "CREATE UNDO TABLESPACE ts1 ADD DATAFILE 'ts1.ibu' ENGINE = InnoDB",
    "ALTER TABLESPACE ts1 ADD DATAFILE 'd2.dat' INITIAL_SIZE = 100 WAIT ENGINE = NDB",
    "DROP TABLESPACE ts1 ENGINE NDB",
    "CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log' INITIAL_SIZE = 1000 WAIT ENGINE NDB",
    "ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log' ENGINE NDB",
    "DROP LOGFILE GROUP lg1 ENGINE NDB",
    "CREATE OR REPLACE SPATIAL REFERENCE SYSTEM 4120 NAME 'n' DEFINITION 'd'",
    "DROP SPATIAL REFERENCE SYSTEM IF EXISTS 4120",
    "ALTER INSTANCE RELOAD TLS FOR CHANNEL mysql_main NO ROLLBACK ON ERROR",
};

constexpr std::string_view UNDESCRIBED = R"({"need_event":0,"event_type":0,"parse_result":1})";
constexpr std::string_view FAILURE = R"({"parse_result":0})";

// The same handler takes every request of a test, so each reply also shows that nothing carries
// over from the request before.
std::string replyTo(SqlHandler & handler, std::string_view sql, bool socket)
{
    corvane::Buffer request;
    if (socket)
    {
        const char flavour = 'm';
        request.Write(&flavour, 1);
        request.Write(sql.data(), sql.size());
        handler.deal_sock_msg(request, sql.size() + 1);
    }
    else
    {
        request.Write(sql.data(), sql.size());
        handler.deal_msg(request, sql.size());
    }
    return std::string(handler.result().data(), handler.result().readable());
}

TEST(AdminStatements, RewritePassesThemThroughUnchanged)
{
    SqlHandler text(S_Rewrite, false);
    SqlHandler socket(S_Rewrite, true);
    for (const std::string statement : statements)
    {
        // The plain-text rewrite has no length words; a statement that is not rewritten comes back
        // with ";" as its suffix.
        EXPECT_EQ(replyTo(text, statement, false), statement + ";");
        EXPECT_EQ(replyTo(socket, statement, true), Bytes().word(1).item(statement + ";").bytes);
    }
    /// A statement's text ends with the last token its parse looked at.
    EXPECT_EQ(replyTo(text, "BEGIN; SAVEPOINT a; USE d;\nCOMMIT;", false), "BEGIN;;SAVEPOINT a;USE d;COMMIT;;");
}

TEST(AdminStatements, DescriptionIsTheUndescribedObject)
{
    for (bool socket : {true, false})
    {
        SqlHandler handler(S_Parser, socket);
        for (const char * statement : statements)
        {
            Bytes items;
            items.item(UNDESCRIBED);
            // The first word is the size of the items plus 4 for the count word, because
            // finishReply counts everything behind the first word.
            EXPECT_EQ(replyTo(handler, statement, socket),
                      Bytes().word(static_cast<uint32_t>(items.bytes.size() + 4)).word(1).text(items.bytes).bytes)
                << statement;
        }
    }
}

TEST(AdminStatements, CreateResourceGroupEndsTheRequest)
{
    SqlHandler rewrite(S_Rewrite, true);
    // BEGIN comes back as in the test above. CREATE RESOURCE GROUP fails to parse, so its text
    // runs to the end of the request and comes back flagged; COMMIT is not a separate item, and
    // the count is 2.
    EXPECT_EQ(replyTo(rewrite, "BEGIN; CREATE RESOURCE GROUP rg TYPE = USER; COMMIT;", true),
              Bytes().word(2).item("BEGIN;;").item("CREATE RESOURCE GROUP rg TYPE = USER; COMMIT;", true).bytes);

    SqlHandler describe(S_Parser, true);
    // In the description mode one unparsed statement turns the whole reply into the failure
    // object, whose length word is FAILURE.size() + 4, followed by a count of 1.
    EXPECT_EQ(replyTo(describe, "BEGIN; CREATE RESOURCE GROUP rg TYPE = USER;", true),
              Bytes().word(static_cast<uint32_t>(FAILURE.size() + 4)).word(1).text(FAILURE).bytes);
}

}
