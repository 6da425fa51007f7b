/*
 * Checks the top MySQL statement rule, MyParserQuery, against the member rules it dispatches to.
 * The same text must print the same tree through the top rule as through the member, each
 * statement family must reach its own root kind, and statements no member takes must fail having
 * consumed nothing. Further tests cover the CREATE, ALTER and DROP dispatchers refusing account
 * and sequence statements, the order of rule names in a first-token syntax error, and depth errors
 * passing through unchanged. Others cover members skipped by their first word, agreement between
 * recording and silent parses, and the splitting of multi-statement requests by
 * parseMultiQueryForCorvane. Helpers reduce an outcome to one string so a whole result compares in
 * one assertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/my_parser_query.h"
#include "parser/my_parser_query_members.h"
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

// Reduces a rule's outcome to text: "<failed>" when nothing matched, else the printed tree
// followed by " | " and any unconsumed input, so two rules that stop at different points print
// differently even when their trees are equal.
std::string printedBy(IParser & rule, const char * text)
{
    auto outcome = runRule(rule, text);
    if (!outcome.matched)
        return "<failed>";
    return printTree(outcome.node) + (outcome.rest.empty() ? "" : " | " + outcome.rest);
}

TEST(StatementDispatch, Names)
{
    // The same names appear in the expected list checked by the first-token error test below.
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
        // A fresh top rule per case keeps every case independent of anything an earlier parse left
        // in the rule.
        MyParserQuery top;
        const std::string own = printedBy(*c.own, c.text);
        // The member must match on its own; otherwise both sides would print "<failed>" and the
        // comparison would pass without testing dispatch.
        ASSERT_NE(own, "<failed>") << c.text;
        // Equal strings mean the top rule returned the member's tree and left the same unconsumed
        // rest.
        EXPECT_EQ(printedBy(top, c.text), own) << c.text;
    }
}

/// The root kind of each statement family through the top rule: every member is reached.
TEST(StatementDispatch, EachFamilyReachesItsMember)
{
    const struct
    {
        const char * text;
        QueryKind kind;
    } cases[] = {
        {"CREATE TABLE t (a INT)", T_CreateTable},
        {"CREATE DATABASE d", T_CreateDatabase},
        {"CREATE SCHEMA IF NOT EXISTS d", T_CreateDatabase},
        {"CREATE UNIQUE INDEX i ON t (a)", T_CreateIndex},
        {"CREATE OR REPLACE VIEW v AS SELECT 1", T_CreateView},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h')", T_CreateServer},
        {"CREATE LOGFILE GROUP g ADD UNDOFILE 'u' ENGINE NDB", T_CreateLogfileGroup},
        {"CREATE TABLESPACE ts ADD DATAFILE 'f'", T_CreateTablespace},
        {"ALTER DATABASE d CHARACTER SET utf8mb4", T_AlterDatabase},
        {"ALTER TABLE t ADD COLUMN c INT AFTER b, DROP INDEX i", T_AlterTable},
        {"ALTER VIEW v AS SELECT 2", T_AlterView},
        {"ALTER TABLESPACE ts RENAME TO ts2", T_AlterTablespace},
        {"ALTER SERVER s OPTIONS (USER 'u')", T_AlterServer},
        {"ALTER INSTANCE ROTATE INNODB MASTER KEY", T_AlterInstance},
        {"DROP TABLE IF EXISTS a, b", T_DropTable},
        {"DROP DATABASE d", T_DropDatabase},
        {"DROP INDEX i ON t", T_DropIndex},
        {"DROP VIEW v", T_DropView},
        {"DROP TABLESPACE ts", T_DropTablespace},
        {"DROP SERVER s", T_DropServer},
        {"LOCK TABLES t READ", T_LockTable},
        {"UNLOCK TABLES", T_UnLockTable},
        {"USE d", T_UseDB},
        {"INSERT INTO t VALUES (1)", T_Insert},
        {"DELETE FROM t", T_Delete},
        {"UPDATE t SET a = 1", T_Update},
        {"RENAME TABLE a TO b", T_RenameTable},
        {"BEGIN", T_BeginTransaction},
        {"COMMIT", T_CommitTransaction},
        {"CREATE SEQUENCE s", T_CreateSequence},
        {"ALTER SEQUENCE s", T_AlterSequence},
        {"DROP SEQUENCE s", T_DropSequence},
        {"SELECT 1", T_SelectWithUnion},
        {"SET a = 1", T_SetQuery},
        {"CREATE USER u IDENTIFIED BY 'x'", T_CreateUser},
        {"CREATE ROLE r", T_CreateRole},
        {"ALTER USER u IDENTIFIED BY 'y'", T_AlterUser},
        {"DROP USER u", T_DropUser},
        {"DROP ROLE r", T_DropRole},
        {"RENAME USER a TO b", T_RenameUser},
        {"GRANT SELECT ON db.* TO u", T_Grant},
        {"TRUNCATE TABLE t", T_TruncateTable},
        {"ANALYZE TABLE t", T_AnalyzeTable},
        {"OPTIMIZE TABLE t", T_OptimizeTable},
    };
    for (const auto & c : cases)
    {
        MyParserQuery top;
        auto outcome = runRule(top, c.text);
        ASSERT_TRUE(outcome.matched) << c.text;
        ASSERT_NE(outcome.node, nullptr) << c.text;
        // _kind is the root node's kind; CREATE SCHEMA and CREATE DATABASE both give
        // T_CreateDatabase, while the CREATE, ALTER and DROP SEQUENCE forms each have a kind of
        // their own.
        EXPECT_EQ(outcome.node->_kind, c.kind) << c.text;
        // The whole statement must be read; on failure the message shows the rest that was left.
        EXPECT_TRUE(outcome.consumed_all) << c.text << " | " << outcome.rest;
    }
}

/// CREATE RESOURCE GROUP matches without a node: the request's rest is one unparsed statement.
TEST(StatementDispatch, ResourceGroupsEndTheRequestUnparsed)
{
    MyParserQuery top;
    // This statement matches but builds no node, the case that outcomeOf prints as "<no node>".
    auto outcome = runRule(top, "CREATE RESOURCE GROUP g TYPE = USER");
    EXPECT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.node, nullptr);

    std::vector<ParserResType> entries;
    // SELECT 1 is split off as its own entry, but from the resource-group statement on, the rest
    // of the text, SELECT 2 included, stays one entry.
    const std::string request = "SELECT 1; CREATE RESOURCE GROUP g TYPE = USER; SELECT 2;";
    // The call returns false for this request, as it does for the request in the last test, which
    // also ends with an unparsed entry.
    EXPECT_FALSE(parseMultiQueryForCorvane(top, request, request.size(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::get<1>(entries[1]), "CREATE RESOURCE GROUP g TYPE = USER; SELECT 2;");
    // The third tuple element is false for the unparsed entry; parsed entries in the last test
    // have it true with a non-null node.
    EXPECT_FALSE(std::get<2>(entries[1]));
}

TEST(StatementDispatch, StatementsOfNoMemberFailAndLeaveNothing)
{
    // Besides statements no member handles, the list has member keywords with broken
    // continuations: UPDATE without a table, INSERT without INTO, DELETE without FROM, and GRANTS,
    // a longer word than GRANT.
    for (const char * text :
         {"SHOW TABLES", "DESCRIBE t", "HELP 'x'", "UPDATE SET a = 1", "INSERT VALUES (1)", "DELETE t", "GRANTS"})
    {
        MyParserQuery top;
        auto outcome = runRule(top, text);
        EXPECT_FALSE(outcome.matched) << text;
        EXPECT_EQ(outcome.node, nullptr) << text;
        // end_index 0: the failed parse advances no tokens.
        EXPECT_EQ(outcome.end_index, 0u) << text;
    }
}

// Account, role and sequence statements reach their own kinds through the top rule, as the kind
// test above shows, yet each of the three dispatchers must refuse them, and SELECT, leaving
// end_index at 0.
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
        // Indexed by the dispatcher field, so the order here must match 0 CREATE, 1 ALTER, 2 DROP.
        IParser * rules[] = {&create, &alter, &drop};
        auto outcome = runRule(*rules[c.dispatcher], c.text);
        EXPECT_FALSE(outcome.matched) << c.text;
        EXPECT_EQ(outcome.end_index, 0u) << c.text;
    }
}

// SHOW begins no member, so the error is reported at the first token: expected_at holds the whole
// input, and expected holds the top rule's name and the member names in dispatch order.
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
        // Each search starts at the previous hit, so the names must occur in this order, though
        // other entries may sit between them.
        at = std::find(at, outcome.expected.end(), name);
        ASSERT_NE(at, outcome.expected.end()) << name << " missing or out of order";
    }
}

// A depth error raised deep inside the SELECT member must reach the caller of the top rule
// unchanged, with the limit given to runRule in its message.
TEST(StatementDispatch, MemberErrorsPassThrough)
{
    // Builds SELECT followed by 50 opening parentheses, 1 and 50 closing ones, nesting well past
    // the limit of 20 passed below.
    std::string deep = "SELECT ";
    for (int i = 0; i < 50; ++i)
        deep += "(";
    deep += "1";
    for (int i = 0; i < 50; ++i)
        deep += ")";
    MyParserQuery top;
    // internalErrorOf yields the message of an error thrown inside the lambda, or nothing when
    // none is thrown, which the next line rules out.
    auto message = test_support::internalErrorOf([&] { runRule(top, deep, 20); });
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "Maximum parse depth (20) exceeded. Consider rising max_parser_depth parameter.");
}

/// First tokens of every statement kind MySQL knows, and some that begin none.
const char * const first_tokens[] = {
    "SELECT",  "select",    "WITH",      "with",     "INSERT",     "insert",   "REPLACE",    "UPDATE",    "DELETE",
    "CREATE",  "create",    "ALTER",     "DROP",     "drop",       "RENAME",   "TRUNCATE",   "LOCK",      "UNLOCK",
    "USE",     "FLUSH",     "SET",       "set",      "GRANT",      "REVOKE",   "START",      "BEGIN",     "begin",
    "COMMIT",  "ROLLBACK",  "SAVEPOINT", "RELEASE",  "XA",         "ANALYZE",  "CHECK",      "CHECKSUM",  "OPTIMIZE",
    "REPAIR",  "SHOW",      "DESCRIBE",  "DESC",     "EXPLAIN",    "CALL",     "DO",         "HANDLER",   "LOAD",
    "TABLE",   "VALUES",    "PREPARE",   "EXECUTE",  "DEALLOCATE", "KILL",     "RESET",      "PURGE",     "CHANGE",
    "INSTALL", "UNINSTALL", "CACHE",     "SHUTDOWN", "RESTART",    "CLONE",    "IMPORT",     "HELP",      "BINLOG",
    "SIGNAL",  "RESIGNAL",  "GET",       "DECLARE",  "IF",         "CASE",     "LOOP",       "REPEAT",    "WHILE",
    "RETURN",  "LEAVE",     "ITERATE",   "OPEN",     "CLOSE",      "FETCH",    "label",      "TEMPORARY", "OR",
    "UNIQUE",  "DEFINER",   "SCHEMA",    "DATABASE", "EVENT",      "TRIGGER",  "PROCEDURE",  "FUNCTION",  "USER",
    "ROLE",    "SEQUENCE",  "SERVER",    "INSTANCE", "(",          "`create`", "\"create\"", "'x'",       "1",
    "@a",      "?",         "*",         "-",        ")",          ",",        "=",          ":",         ".",
};

/// What lets a parse that records nothing skip a member by its first word:
/// at a first token it does not list, the member fails having looked at
/// that token alone, throws nothing and nests no deeper than the margin.
TEST(StatementDispatch, AMemberSkippedByItsFirstWordFailsAtThatWordAlone)
{
    // For each first token and each tail, every member that lists first words and would not start
    // with that token is run directly on the text, under the depth margin and without recording.
    for (const char * first : first_tokens)
    {
        // The tails give each token varied continuations (a table body, a label, an assignment, a
        // parenthesised select, a grant target), so a result does not rest on what follows the
        // first word.
        for (const char * rest : {"", " TABLE t (a INT)", " x: BEGIN END", " = 1", " (SELECT 1)", " ALL ON *.* TO u"})
        {
            const std::string text = std::string(first) + rest;
            Tokens tokens(text.data(), text.data() + text.size());
            // The first token as the tokenizer yields it, which is what mayStartWith judges.
            const Token & token = IParser::Pos(tokens, 0).get();
            MyParserQueryMembers::forEachMember([&](auto member) {
                using Member = decltype(member);
                // Members with no first-word list, or that may begin with this token, are outside
                // this check.
                if (!Member::has_first_words || Member::mayStartWith(token))
                    return;
                typename Member::Rule rule;
                std::optional<RuleOutcome> outcome;
                const auto error = test_support::internalErrorOf(
                    [&] { outcome = runRule(rule, text, FIRST_WORD_DEPTH_MARGIN, false); });
                EXPECT_EQ(error, std::nullopt) << rule.getName() << " at " << text;
                ASSERT_TRUE(outcome.has_value()) << rule.getName() << " at " << text;
                EXPECT_FALSE(outcome->matched) << rule.getName() << " at " << text;
                // examined_index 0: the member looked no further than the first token before
                // failing.
                EXPECT_EQ(outcome->examined_index, 0u) << rule.getName() << " at " << text;
            });
        }
    }
}

/// What one statement gives the top rule: a match, the printed tree and how
/// far it read and looked, or the error thrown.
std::string outcomeOf(const std::string & text, uint32_t max_depth, bool recording)
{
    MyParserQuery top;
    std::optional<RuleOutcome> outcome;
    const auto error = test_support::internalErrorOf([&] { outcome = runRule(top, text, max_depth, recording); });
    // An error replaces the whole result, so a thrown error and a plain failure always print
    // differently.
    if (error)
        return "error: " + *error;
    if (!outcome->matched)
        return "failed, looked at " + std::to_string(outcome->examined_index);
    // A match with no node, as for CREATE RESOURCE GROUP, prints "<no node>"; the read and
    // looked-at indexes make a parse that stops or peeks at a different token print differently.
    return (outcome->node ? printTree(outcome->node) : "<no node>") + ", read " + std::to_string(outcome->end_index)
        + ", looked at " + std::to_string(outcome->examined_index);
}

// For each text and each depth limit, a silent parse and a recording one must give the same
// outcomeOf string: the same match, tree, end and examined indexes, or the same error.
TEST(StatementDispatch, ARecordingParseAndASilentOneAgree)
{
    // Twelve parentheses on each side, e.g. SELECT ((((((((((((1)))))))))))), to compare the two
    // parse modes on deeper nesting under each limit.
    const std::string nested = "SELECT " + std::string(12, '(') + "1" + std::string(12, ')');
    const char * texts[] = {
        "SELECT a FROM t WHERE b = 1",
        "select 1",
        "(SELECT 1) UNION (SELECT 2)",
        "WITH x AS (SELECT 1) SELECT * FROM x",
        "WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x",
        "INSERT INTO t VALUES (1)",
        "DELETE FROM t",
        "UPDATE t SET a = 1",
        "CREATE TABLE t (a INT)",
        "CREATE SEQUENCE s",
        "CREATE USER u",
        "CREATE RESOURCE GROUP g TYPE = USER",
        "ALTER USER u IDENTIFIED BY 'y'",
        "DROP ROLE r",
        "RENAME USER a TO b",
        "SET a = 1",
        "SET PASSWORD = 'x'",
        "SET ROLE r",
        "BEGIN",
        "TRUNCATE t",
        "CHECKSUM TABLE t",
        "SHOW TABLES",
        "GRANTS",
        "`select` 1",
        nested.c_str(),
    };
    for (const char * text : texts)
        for (uint32_t max_depth : {0u, 12u, 20u, 30u, 40u, 1000u})
            EXPECT_EQ(outcomeOf(text, max_depth, false), outcomeOf(text, max_depth, true))
                << text << " within " << max_depth;
}

// Each parsed statement becomes an entry holding its text up to and including its semicolon,
// without the whitespace before it; the SELECT 1;SET case shows that no space is needed between
// statements.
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
    // SHOW TABLES is not parsed, so it and all text after it, SELECT 2 included, form the last
    // entry.
    EXPECT_EQ(std::get<1>(entries[3]), "SHOW TABLES; SELECT 2;");
    EXPECT_FALSE(std::get<2>(entries[3]));
    EXPECT_EQ(std::get<0>(entries[3]), nullptr);
    // The first three entries were parsed: flag true and a node.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(std::get<2>(entries[i]));
        EXPECT_NE(std::get<0>(entries[i]), nullptr);
    }
}

}
