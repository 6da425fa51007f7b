/*
 * Tests the OPEN and CLOSE cursor rules and the GET DIAGNOSTICS rule, alone and in a BEGIN ... END
 * block. Each compares the printed tree with an expected text, where "<failed>" marks a refused
 * input and " | " comes before text left unread. OPEN and CLOSE take their separator in the
 * constructor, while the GET DIAGNOSTICS rule is built without one and stops before a ";". The
 * last test clones a diagnostics tree and checks that the copy shares no item node.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_expression_list.h"
#include "parser/mysql/plsql/ast_pl_cursor.h"
#include "parser/mysql/plsql/parser_pl_cursor.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(PlCursor, OpenAndClose)
{
    // OPEN reads one name and its separator and nothing more, so a second statement after it is
    // left unread and CLOSE on its own is refused.
    expectPlSqlRule<ParserOpenCursorStmt>(
        {
            {"OPEN c;", "OPEN c"},
            {"open `my cursor`;", "OPEN my cursor"},
            {"OPEN c; CLOSE c;", "OPEN c | CLOSE c;"},
            {"OPEN c", "<failed>"},
            {"OPEN c,", "<failed>"},
            {"OPEN;", "<failed>"},
            {"OPEN c d;", "<failed>"},
            {"CLOSE c;", "<failed>"},
        },
        TokenType::Semicolon);
    expectPlSqlRule<ParserCloseCursorStmt>(
        {
            {"CLOSE c;", "CLOSE c"},
            {"CLOSE c", "<failed>"},
            {"CLOSE;", "<failed>"},
            {"OPEN c;", "<failed>"},
        },
        TokenType::Semicolon);
    // With "," as the separator the same CLOSE rule reads "CLOSE c," and refuses "CLOSE c;".
    expectPlSqlRule<ParserCloseCursorStmt>({{"CLOSE c,", "CLOSE c"}, {"CLOSE c;", "<failed>"}}, TokenType::Comma);
    /// Both report the same description in syntax errors.
    EXPECT_STREQ(ParserOpenCursorStmt(TokenType::Semicolon).getName(), "close cursor query");
    EXPECT_STREQ(ParserCloseCursorStmt(TokenType::Semicolon).getName(), "close cursor query");
}

TEST(PlCursor, GetDiagnostics)
{
    // The CONDITION number is cut to its low 32 bits: 4294967298 is 2^32 + 2, so it prints as 2,
    // while -1 is not an unsigned integer and fails. CURRENT and STACKED together print as
    // STACKED. A target may stand without an item. After NUMBER a ROW_COUNT is read and kept, but
    // NUMBER after ROW_COUNT is left unread. A word that is not an item of the kind being read,
    // such as NUMBER after CONDITION or MESSAGE_TEXT without it, is left unread.
    expectPlSqlRule<ParserGetDiagnosticsQuery>({
        {"GET DIAGNOSTICS", "GET DIAGNOSTICS []"},
        {"GET CURRENT DIAGNOSTICS n NUMBER, r ROW_COUNT", "GET CURRENT DIAGNOSTICS [n NUMBER, r ROW_COUNT]"},
        {"GET STACKED DIAGNOSTICS CONDITION 2 m MESSAGE_TEXT, e MYSQL_ERRNO",
         "GET STACKED DIAGNOSTICS CONDITION 2 [m MESSAGE_TEXT, e MYSQL_ERRNO]"},
        {"get current stacked diagnostics", "GET STACKED DIAGNOSTICS []"},
        {"GET DIAGNOSTICS CONDITION 1", "GET DIAGNOSTICS CONDITION 1 []"},
        {"GET DIAGNOSTICS CONDITION x", "<failed>"},
        {"GET DIAGNOSTICS CONDITION -1 a", "<failed>"},
        {"GET DIAGNOSTICS CONDITION 4294967298 a CLASS_ORIGIN", "GET DIAGNOSTICS CONDITION 2 [a CLASS_ORIGIN]"},
        /// No "=" between the target and the item name: it is left unread.
        {"GET DIAGNOSTICS n = NUMBER", "GET DIAGNOSTICS [n] | = NUMBER"},
        {"GET DIAGNOSTICS a, b", "GET DIAGNOSTICS [a, b]"},
        {"GET DIAGNOSTICS a NUMBER ROW_COUNT", "GET DIAGNOSTICS [a ROW_COUNT]"},
        {"GET DIAGNOSTICS a ROW_COUNT NUMBER", "GET DIAGNOSTICS [a ROW_COUNT] | NUMBER"},
        {"GET DIAGNOSTICS CONDITION 1 a NUMBER", "GET DIAGNOSTICS CONDITION 1 [a] | NUMBER"},
        {"GET DIAGNOSTICS a MESSAGE_TEXT", "GET DIAGNOSTICS [a] | MESSAGE_TEXT"},
        {"GET DIAGNOSTICS a NUMBER;", "GET DIAGNOSTICS [a NUMBER] | ;"},
        {"GET STACKED n NUMBER", "<failed>"},
        {"GET", "<failed>"},
    });
}

TEST(PlCursor, EveryConditionItem)
{
    // Each condition item word, read after CONDITION 7, prints back under its own name.
    for (const char * word : {"CLASS_ORIGIN", "SUBCLASS_ORIGIN", "RETURNED_SQLSTATE", "MESSAGE_TEXT", "MYSQL_ERRNO",
                              "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME", "CATALOG_NAME",
                              "SCHEMA_NAME", "TABLE_NAME", "COLUMN_NAME", "CURSOR_NAME"})
    {
        ParserGetDiagnosticsQuery rule;
        const std::string text = std::string("GET DIAGNOSTICS CONDITION 7 v ") + word;
        EXPECT_EQ(printPlSqlRule(rule, text), std::string("GET DIAGNOSTICS CONDITION 7 [v ") + word + "]") << text;
    }
}

TEST(PlCursor, InBlockBody)
{
    // In the accepted bodies DECLARE comes first, then the other statements, then a run of CLOSE
    // statements printed as one list, and RETURN comes last. The failing cases put a statement out
    // of that order or repeat GET DIAGNOSTICS.
    expectPlSqlRule<ParserPlSqlQuery>(
        {
            {"BEGIN DECLARE x INT; OPEN c1; OPEN c2; LOOP END LOOP; CLOSE c1; CLOSE c2; RETURN x; END;",
             "BEGIN [[VAR x INT], OPEN c1, OPEN c2, LOOP [], [CLOSE c1, CLOSE c2], RETURN x]"},
            {"BEGIN OPEN c; GET DIAGNOSTICS n NUMBER; IF n THEN LEAVE l; END IF; CLOSE c; END;",
             "BEGIN [OPEN c, GET DIAGNOSTICS [n NUMBER], IF n THEN LEAVE l END IF, [CLOSE c]]"},
            {"BEGIN CLOSE c; END;", "BEGIN [[CLOSE c]]"},
            {"BEGIN GET STACKED DIAGNOSTICS CONDITION 1 m MESSAGE_TEXT; RETURN m; END;",
             "BEGIN [GET STACKED DIAGNOSTICS CONDITION 1 [m MESSAGE_TEXT], RETURN m]"},
            /// GET DIAGNOSTICS needs the separator after it.
            {"BEGIN GET DIAGNOSTICS n NUMBER END;", "<failed>"},
            {"BEGIN GET DIAGNOSTICS n = NUMBER; END;", "<failed>"},
            /// Out of order or repeated.
            {"BEGIN CLOSE c; OPEN c; END;", "<failed>"},
            {"BEGIN GET DIAGNOSTICS n NUMBER; OPEN c; END;", "<failed>"},
            {"BEGIN GET DIAGNOSTICS a NUMBER; GET DIAGNOSTICS b NUMBER; END;", "<failed>"},
            {"BEGIN RETURN 1; CLOSE c; END;", "<failed>"},
            {"BEGIN CLOSE c; LOOP END LOOP; END;", "<failed>"},
        },
        TokenType::Semicolon);
}

/// FETCH, SIGNAL and RESIGNAL are statements of no grammar, in a body or on their own.
TEST(PlCursor, NoFetchSignalOrResignal)
{
    // Each statement is tried between OPEN and CLOSE inside a block and then on its own, and both
    // must give "<failed>".
    for (const char * statement :
         {"FETCH c INTO v;", "FETCH NEXT FROM c INTO v;", "SIGNAL SQLSTATE '45000';", "RESIGNAL;"})
    {
        ParserPlSqlQuery program(TokenType::Semicolon);
        EXPECT_EQ(printPlSqlRule(program, std::string("BEGIN OPEN c; ") + statement + " CLOSE c; END;"), "<failed>")
            << statement;
        EXPECT_EQ(printPlSqlStatement(statement), "<failed>") << statement;
    }
}

TEST(PlCursor, NodesAndClone)
{
    ASTPtr node;
    ParserGetDiagnosticsQuery rule;
    // With CONDITION given the items go to the condition list; the second item, b, has a target
    // and no item word.
    ASSERT_TRUE(parsesWhole(rule, "GET CURRENT DIAGNOSTICS CONDITION 3 a TABLE_NAME, b", &node));
    ASTPtr copy = node->clone();
    EXPECT_EQ(printPlSql(copy), printPlSql(node));

    auto & diagnostics = copy->Cast<ASTPLGetDiagnositics>();
    // _stmt_items stays null when CONDITION is given, and the copy keeps it null.
    EXPECT_EQ(diagnostics._stmt_items, nullptr);
    ASSERT_NE(diagnostics._cond_items, node->Cast<ASTPLGetDiagnositics>()._cond_items);
    const ASTPtr & item = diagnostics._cond_items->Cast<ASTExpressionList>()._children.at(0);
    EXPECT_EQ(item->_kind, T_PLGetDiagnositicsInfoItem);
    // Changing the target of the copy's first item must leave the original printing as it was
    // parsed.
    item->Cast<ASTPLGetDiagnositicsInfoItem>()._target = "changed";
    EXPECT_EQ(printPlSql(node), "GET CURRENT DIAGNOSTICS CONDITION 3 [a TABLE_NAME, b]");
    // Cast checks _kind: casting an info item to the diagnostics statement type raises this
    // internal error instead of casting.
    EXPECT_EQ(test_support::internalErrorOf([&] { item->Cast<ASTPLGetDiagnositics>(); }),
              "Failed to cast statement to type - statement type mismatch");
}

}
