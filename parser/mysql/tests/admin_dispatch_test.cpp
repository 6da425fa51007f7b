/*
 * Checks that the administration statements reach their trees both through the top statement rule
 * and through the multi-statement request entry. printTop feeds one statement to a new
 * MyParserQuery and prints the result with printAdminRule, and the first test compares each
 * statement family with its expected text. The second test gives the same kind of text to the
 * CREATE, ALTER and DROP dispatchers on their own: each accepts its own families and fails
 * outright on the others. statementsOf splits a whole request with parseMultiQueryForCorvane and
 * marks each statement that did not yield a parsed tree with "!".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/my_parser_query.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/parse_query.h"
#include "parser/tests/query_parse_helper.h"

/// The administration statements reached through the top statement rule and
/// through the multi-statement entry, the way the service parses a request.

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// A new top rule is made for each text. Because the text goes through printAdminRule, a rule that
// matches only a prefix shows the unread rest after " | ".
std::string printTop(const char * text)
{
    MyParserQuery top;
    return printAdminRule(top, text);
}

TEST(AdminDispatch, EveryFamilyThroughTheTopRule)
{
    // The printed forms leave out words that have no field in the tree. For example, "ROLLBACK
    // WORK TO SAVEPOINT sp" prints as "ROLLBACK TO SAVEPOINT sp" because the savepoint printer
    // writes only the identifier, and "FOREIGN DATA" and "ADD" disappear the same way.
    const PrintCase cases[] = {
        {"LOCK TABLES t1 READ, t2 WRITE", "LOCK TABLES [t1 READ, t2 WRITE]"},
        {"UNLOCK TABLES", "UNLOCK TABLES"},
        {"LOCK INSTANCE FOR BACKUP", "LOCK INSTANCE FOR BACKUP"},
        {"UNLOCK INSTANCE", "UNLOCK INSTANCE"},
        {"USE shop", "USE shop"},
        {"FLUSH NO_WRITE_TO_BINLOG BINARY LOGS", "FLUSH NO_WRITE_TO_BINLOG [BINARY LOGS]"},
        {"FLUSH TABLES t1 WITH READ LOCK", "FLUSH TABLES (t1) WITH READ LOCK"},
        {"SAVEPOINT sp", "SAVEPOINT sp"},
        {"ROLLBACK WORK TO SAVEPOINT sp", "ROLLBACK TO SAVEPOINT sp"},
        {"ROLLBACK AND NO CHAIN", "ROLLBACK AND NO CHAIN"},
        {"RELEASE SAVEPOINT sp", "RELEASE SAVEPOINT sp"},
        {"START TRANSACTION READ ONLY", "START TRANSACTION [{read_only: 1}]"},
        {"BEGIN", "BEGIN"},
        {"COMMIT WORK", "COMMIT WORK"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c WITH 4 BUCKETS", "ANALYZE TABLE [t1] HISTOGRAM [c] BUCKETS 4"},
        {"CHECK TABLE t1 FAST", "CHECK TABLE [t1] {fast: 1}"},
        {"CHECKSUM TABLE t1 QUICK", "CHECKSUM TABLE [t1] QUICK"},
        {"OPTIMIZE TABLE t1", "OPTIMIZE TABLE [t1]"},
        {"REPAIR TABLE t1 USE_FRM", "REPAIR TABLE [t1] USE_FRM"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PORT 3306)",
         "CREATE SERVER s WRAPPER mysql OPTIONS [{host: 'h', port: 3306}]"},
        {"ALTER SERVER s OPTIONS (USER 'u')", "ALTER SERVER s OPTIONS [{user: 'u'}]"},
        {"DROP SERVER IF EXISTS s", "DROP SERVER IF EXISTS s"},
        {"CREATE TABLESPACE ts ADD DATAFILE 'ts.ibd' ENGINE InnoDB",
         "CREATE TABLESPACE ts DATAFILE 'ts.ibd' ENGINE InnoDB"},
        {"ALTER UNDO TABLESPACE ts SET INACTIVE", "ALTER UNDO TABLESPACE ts INNODB {set_inactive: 1}"},
        {"DROP TABLESPACE ts", "DROP TABLESPACE ts"},
        {"CREATE LOGFILE GROUP lg ADD UNDOFILE 'u.log' ENGINE NDB",
         "CREATE LOGFILE GROUP lg UNDOFILE 'u.log' ENGINE NDB"},
        {"ALTER LOGFILE GROUP lg ADD UNDOFILE 'v.log' WAIT ENGINE NDB",
         "ALTER LOGFILE GROUP lg UNDOFILE 'v.log' WAIT ENGINE NDB"},
        {"DROP LOGFILE GROUP lg ENGINE NDB", "DROP LOGFILE GROUP lg ENGINE NDB"},
        {"CREATE OR REPLACE SPATIAL REFERENCE SYSTEM 4120 NAME 'n'",
         "CREATE OR REPLACE SPATIAL REFERENCE SYSTEM 4120 NAME 'n'"},
        {"DROP SPATIAL REFERENCE SYSTEM IF EXISTS 4120", "DROP SPATIAL REFERENCE SYSTEM IF EXISTS 4120"},
        {"ALTER INSTANCE ROTATE INNODB MASTER KEY", "ALTER INSTANCE A_Rotate_Innodb_Master_Key"},
        /// Claimed without a tree: the request stops here as not parsed.
        {"CREATE RESOURCE GROUP rg TYPE = USER", "<null> | rg TYPE = USER"},
    };
    expectPrinted(printTop, cases);
}

TEST(AdminDispatch, FamiliesStayWithTheirDispatchers)
{
    ParserCreateQuery create;
    ParserAlterQuery alter;
    ParserDropQuery drop;
    // An empty OPTIONS () leaves no option node, so printAdmin writes "<null>" where the options
    // would be.
    EXPECT_EQ(printAdminRule(create, "CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS ()"),
              "CREATE SERVER s WRAPPER w OPTIONS [<null>]");
    EXPECT_EQ(printAdminRule(alter, "ALTER INSTANCE RELOAD TLS"), "ALTER INSTANCE A_Reload_Rollback_On_Error");
    EXPECT_EQ(printAdminRule(drop, "DROP LOGFILE GROUP g ENGINE NDB"), "DROP LOGFILE GROUP g ENGINE NDB");
    // "<failed>" means the dispatcher did not match at all. A dispatcher that claimed only part of
    // a text would print a tree followed by " | rest" instead, so these checks require each
    // foreign family to be refused from its first token.
    for (const char * text : {"LOCK TABLES t", "BEGIN", "USE d", "CHECK TABLE t"})
    {
        EXPECT_EQ(printAdminRule(create, text), "<failed>") << text;
        EXPECT_EQ(printAdminRule(alter, text), "<failed>") << text;
        EXPECT_EQ(printAdminRule(drop, text), "<failed>") << text;
    }
}

/// The statement texts of a request, each followed by "!" when it did not parse. A text
/// ends at the last token its parse looked at, so it may stop before its ";".
std::vector<std::string> statementsOf(const std::string & request)
{
    MyParserQuery top;
    std::vector<ParserResType> entries;
    // One tuple is filled in per statement found. Element 0 is read as the tree, element 1 as the
    // statement text and element 2 as the parsed flag.
    parseMultiQueryForCorvane(top, request, request.size(), entries);
    std::vector<std::string> texts;
    for (const auto & entry : entries)
        texts.push_back(std::get<1>(entry) + (std::get<2>(entry) && std::get<0>(entry) ? "" : "!"));
    return texts;
}

TEST(AdminDispatch, RequestsOfSeveralStatements)
{
    using Texts = std::vector<std::string>;
    // "BEGIN;" and "COMMIT;" keep their ";" because their rules looked at the token after the
    // keyword, while "SAVEPOINT a" ends at its name.
    EXPECT_EQ(statementsOf("BEGIN; SAVEPOINT a; ROLLBACK TO a; RELEASE SAVEPOINT a; COMMIT;"),
              (Texts{"BEGIN;", "SAVEPOINT a", "ROLLBACK TO a", "RELEASE SAVEPOINT a", "COMMIT;"}));
    EXPECT_EQ(statementsOf("LOCK TABLES t WRITE; FLUSH TABLES t; UNLOCK TABLES;"),
              (Texts{"LOCK TABLES t WRITE;", "FLUSH TABLES t;", "UNLOCK TABLES"}));
    EXPECT_EQ(statementsOf("USE shop; CHECK TABLE a, b QUICK; CHECKSUM TABLE a; OPTIMIZE LOCAL TABLE a;"),
              (Texts{"USE shop", "CHECK TABLE a, b QUICK;", "CHECKSUM TABLE a;", "OPTIMIZE LOCAL TABLE a;"}));
    /// A statement whose rule stops before its end does not parse, nor does the rest of the request.
    EXPECT_EQ(statementsOf("COMMIT; COMMIT RELEASE AND CHAIN; SELECT 1;"),
              (Texts{"COMMIT;", "COMMIT RELEASE AND CHAIN; SELECT 1;!"}));
    /// CREATE RESOURCE GROUP ends the request: the rest comes back as one statement that did not parse.
    EXPECT_EQ(statementsOf("SAVEPOINT a; CREATE RESOURCE GROUP rg TYPE = USER; SELECT 1;"),
              (Texts{"SAVEPOINT a", "CREATE RESOURCE GROUP rg TYPE = USER; SELECT 1;!"}));
    // Without READ or WRITE after the table names the first statement fails. As in the cases
    // above, the rest of the request comes back joined to it in one failed entry.
    EXPECT_EQ(statementsOf("LOCK TABLE t1, t2; SELECT 1;"), (Texts{"LOCK TABLE t1, t2; SELECT 1;!"}));
    // The comma between transaction characteristics is read inside START TRANSACTION, so the
    // request splits only at the ";".
    EXPECT_EQ(statementsOf("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY; COMMIT"),
              (Texts{"START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY;", "COMMIT"}));
}

}
