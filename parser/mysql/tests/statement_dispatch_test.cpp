#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/parse_query.h"
#include "parser/parser_delete_query.h"
#include "parser/parser_insert_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_set_query.h"
#include "parser/parser_update_query.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

std::string printedBy(IParser & rule, const char * text)
{
    auto outcome = runRule(rule, text);
    if (!outcome.matched)
        return "<failed>";
    return printTree(outcome.node) + (outcome.rest.empty() ? "" : " | " + outcome.rest);
}

TEST(StatementDispatch, Names)
{
    EXPECT_STREQ(MyParserQuery().getName(), "mysql sql query");
    EXPECT_STREQ(ParserCreateQuery().getName(), "create table, schema, or view ... query");
    EXPECT_STREQ(ParserAlterQuery().getName(), "alter table, schema, or view ... query");
    EXPECT_STREQ(ParserDropQuery().getName(), "drop table, schema, or view ... query");
}

TEST(StatementDispatch, QueryStatementsGiveTheTreeOfTheirOwnRule)
{
    ParserInsertQuery insert;
    ParserDeleteQuery del;
    ParserUpdateQuery update;
    ParserSelectWithUnionQuery select;
    ParserSetQuery set(false);
    const struct
    {
        IParser * own;
        const char * text;
    } cases[] = {
        {&insert, "INSERT INTO t (a, b) VALUES (1, 'x'), (2, 'y')"},
        {&insert, "insert ignore into db.t set a = 1 on duplicate key update a = a + 1"},
        {&del, "DELETE FROM t WHERE a = 1 ORDER BY b LIMIT 3"},
        {&update, "UPDATE t SET a = a + 1 WHERE b IN (1, 2)"},
        {&select, "SELECT a, count(*) FROM t GROUP BY a UNION ALL SELECT 1, 2"},
        {&select, "(SELECT 1) UNION (SELECT 2)"},
        {&select, "WITH x AS (SELECT 1) SELECT * FROM x"},
        {&set, "SET a = 1, b = 'x'"},
        {&set, "SET PASSWORD = 'x'"},
    };
    for (const auto & c : cases)
    {
        MyParserQuery top;
        const std::string own = printedBy(*c.own, c.text);
        ASSERT_NE(own, "<failed>") << c.text;
        EXPECT_EQ(printedBy(top, c.text), own) << c.text;
    }
}

TEST(StatementDispatch, StatementsOfNoMemberFailAndLeaveNothing)
{
    for (const char * text :
         {"SHOW TABLES", "DESCRIBE t", "HELP 'x'", "UPDATE SET a = 1", "INSERT VALUES (1)", "DELETE t", "GRANTS"})
    {
        MyParserQuery top;
        auto outcome = runRule(top, text);
        EXPECT_FALSE(outcome.matched) << text;
        EXPECT_EQ(outcome.node, nullptr) << text;
        EXPECT_EQ(outcome.end_index, 0u) << text;
    }
}

TEST(StatementDispatch, AccountsAndSequencesAreNotForTheDispatchers)
{
    const struct
    {
        const char * text;
        int dispatcher; /// 0 CREATE, 1 ALTER, 2 DROP
    } cases[] = {
        {"CREATE USER u", 0},    {"CREATE ROLE r", 0}, {"CREATE SEQUENCE s", 0}, {"ALTER USER u", 1},
        {"ALTER SEQUENCE s", 1}, {"DROP USER u", 2},   {"DROP ROLE r", 2},       {"DROP SEQUENCE s", 2},
        {"SELECT 1", 0},         {"SELECT 1", 1},      {"SELECT 1", 2},
    };
    for (const auto & c : cases)
    {
        ParserCreateQuery create;
        ParserAlterQuery alter;
        ParserDropQuery drop;
        IParser * rules[] = {&create, &alter, &drop};
        auto outcome = runRule(*rules[c.dispatcher], c.text);
        EXPECT_FALSE(outcome.matched) << c.text;
        EXPECT_EQ(outcome.end_index, 0u) << c.text;
    }
}

TEST(StatementDispatch, ASyntaxErrorAtTheFirstTokenListsTheDispatchersInOrder)
{
    MyParserQuery top;
    auto outcome = runRule(top, "SHOW TABLES");
    ASSERT_FALSE(outcome.matched);
    EXPECT_EQ(outcome.expected_at, "SHOW TABLES");
    const std::vector<std::string> in_order = {
        "mysql sql query",
        "create table, schema, or view ... query",
        "alter table, schema, or view ... query",
        "drop table, schema, or view ... query",
        "insert query",
        "delete query",
        "update query",
        "select query, possibly with union",
        "set query",
    };
    auto at = outcome.expected.begin();
    for (const auto & name : in_order)
    {
        at = std::find(at, outcome.expected.end(), name);
        ASSERT_NE(at, outcome.expected.end()) << name << " missing or out of order";
    }
}

TEST(StatementDispatch, MemberErrorsPassThrough)
{
    std::string deep = "SELECT ";
    for (int i = 0; i < 50; ++i)
        deep += "(";
    deep += "1";
    for (int i = 0; i < 50; ++i)
        deep += ")";
    MyParserQuery top;
    auto message = test_support::internalErrorOf([&] { runRule(top, deep, 20); });
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "Maximum parse depth (20) exceeded. Consider rising max_parser_depth parameter.");
}

TEST(StatementDispatch, RequestsOfSeveralStatements)
{
    MyParserQuery top;
    std::vector<ParserResType> entries;
    const std::string request = "INSERT INTO t VALUES (1);\n SELECT 1;SET a = 2; SHOW TABLES; SELECT 2;";
    EXPECT_FALSE(parseMultiQueryForCorvane(top, request, request.size(), entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(std::get<1>(entries[0]), "INSERT INTO t VALUES (1);");
    EXPECT_EQ(std::get<1>(entries[1]), "SELECT 1;");
    EXPECT_EQ(std::get<1>(entries[2]), "SET a = 2;");
    EXPECT_EQ(std::get<1>(entries[3]), "SHOW TABLES; SELECT 2;");
    EXPECT_FALSE(std::get<2>(entries[3]));
    EXPECT_EQ(std::get<0>(entries[3]), nullptr);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(std::get<2>(entries[i]));
        EXPECT_NE(std::get<0>(entries[i]), nullptr);
    }
}

}
