/*
 * Checks ParserUtilityQuery on USE and on the option and table-list forms of FLUSH by comparing
 * printed trees with expected strings, where " | " marks text left unread and <failed> means no
 * match. It then checks that clones print as their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_utility_query.h"
#include "parser/mysql/parser_utility_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

std::string printUtility(const char * text)
{
    ParserUtilityQuery rule;
    return printAdminRule(rule, text);
}

TEST(UseQuery, Names)
{
    // A database name is one identifier: bare, backquoted or double-quoted. A single-quoted string
    // or an empty name fails, and a dot ends the name.
    const PrintCase cases[] = {
        {"USE shop", "USE shop"},
        {"use `my shop`", "USE my shop"},
        {"USE \"quoted\"", "USE quoted"},
        {"USE shop.t", "USE shop | .t"},
        {"USE", "<failed>"},
        {"USE ``", "<failed>"},
        {"USE 'shop'", "<failed>"},
    };
    expectPrinted(printUtility, cases);
}

TEST(FlushQuery, OptionForm)
{
    // NO_WRITE_TO_BINLOG prints as itself when alone, but as LOCAL when LOCAL follows it. RELAY
    // LOGS FOR CHANNEL without a channel name is left unread whole, back to before RELAY. A
    // trailing comma and QUERY CACHE also stay unread.
    const PrintCase cases[] = {
        {"FLUSH", "FLUSH []"},
        {"FLUSH NO_WRITE_TO_BINLOG", "FLUSH NO_WRITE_TO_BINLOG []"},
        {"FLUSH NO_WRITE_TO_BINLOG LOCAL LOGS", "FLUSH LOCAL [LOGS]"},
        {"FLUSH LOCAL LOGS", "FLUSH LOCAL [LOGS]"},
        {"FLUSH LOGS, STATUS", "FLUSH [LOGS, STATUS]"},
        {"FLUSH BINARY LOGS, ENGINE LOGS, ERROR LOGS, GENERAL LOGS, HOSTS, PRIVILEGES, OPTIMIZER_COSTS, SLOW LOGS, "
         "USER_RESOURCES",
         "FLUSH [BINARY LOGS, ENGINE LOGS, ERROR LOGS, GENERAL LOGS, HOSTS, PRIVILEGES, OPTIMIZER_COSTS, SLOW LOGS, "
         "USER_RESOURCES]"},
        /// Option words without commas form one option: the last word tried wins.
        {"FLUSH BINARY LOGS ERROR LOGS", "FLUSH [ERROR LOGS]"},
        {"FLUSH HOSTS LOGS", "FLUSH [LOGS]"},
        {"FLUSH LOGS HOSTS", "FLUSH [LOGS] | HOSTS"},
        {"FLUSH RELAY LOGS FOR CHANNEL ch1", "FLUSH [RELAY LOGS FOR CHANNEL ch1]"},
        {"FLUSH RELAY LOGS", "FLUSH [RELAY LOGS]"},
        {"FLUSH RELAY LOGS FOR CHANNEL", "FLUSH [] | RELAY LOGS FOR CHANNEL"},
        {"FLUSH SLOW LOGS", "FLUSH [SLOW LOGS]"},
        {"FLUSH LOGS,", "FLUSH [LOGS] | ,"},
        {"FLUSH QUERY CACHE", "FLUSH [] | QUERY CACHE"},
        {"flush privileges", "FLUSH [PRIVILEGES]"},
    };
    expectPrinted(printUtility, cases);
}

TEST(FlushQuery, TablesForm)
{
    // Table names are single identifiers, so a dot stops the list, and a doubled backquote prints
    // as one. FOR EXPORT needs a table list, and TABLE in the singular falls back to an empty
    // option list.
    const PrintCase cases[] = {
        {"FLUSH TABLES", "FLUSH TABLES"},
        {"flush tables", "FLUSH TABLES"},
        {"FLUSH TABLES WITH READ LOCK", "FLUSH TABLES WITH READ LOCK"},
        {"FLUSH TABLES WITH READ LOCK FOR EXPORT", "FLUSH TABLES WITH READ LOCK | FOR EXPORT"},
        {"FLUSH TABLES t1, t2 WITH READ LOCK FOR EXPORT", "FLUSH TABLES (t1, t2) WITH READ LOCK FOR EXPORT"},
        {"FLUSH TABLES t1 FOR EXPORT", "FLUSH TABLES (t1) FOR EXPORT"},
        {"FLUSH TABLES db1.t1", "FLUSH TABLES (db1) | .t1"},
        {"FLUSH LOCAL TABLES t1", "FLUSH LOCAL TABLES (t1)"},
        {"FLUSH TABLES `a``b`", "FLUSH TABLES (a`b)"},
        {"FLUSH TABLE t1", "FLUSH [] | TABLE t1"},
    };
    expectPrinted(printUtility, cases);
}

TEST(FlushQuery, MismatchesAndClones)
{
    // FLUSHES is not taken as FLUSH, and other statements fail outright.
    EXPECT_EQ(printUtility("FLUSHES LOGS"), "<failed>");
    EXPECT_EQ(printUtility("SHOW TABLES"), "<failed>");

    for (const char * text :
         {"FLUSH LOCAL RELAY LOGS FOR CHANNEL c, STATUS", "FLUSH TABLES t1, t2 WITH READ LOCK", "USE shop"})
    {
        ParserUtilityQuery rule;
        auto parsed = parseWithRule(rule, text);
        ASSERT_TRUE(parsed.matched) << text;
        ASTPtr copy = parsed.node->clone();
        EXPECT_EQ(printAdmin(copy), printAdmin(parsed.node)) << text;
    }
}

}
