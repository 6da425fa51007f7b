/*
 * Tests the DECLARE-section rule of stored programs. Each case parses text and compares the
 * printed tree with an expected string, or with "<failed>" when the rule must not match. Each case
 * gets a new rule whose separator is the semicolon. One test runs the section inside a BEGIN block
 * through the block rule, and one checks that a clone prints the same as the tree it came from.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/mysql/plsql/parser_pl_declare.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

std::string printDeclare(const char * text)
{
    // The token passed in must end each declaration, so "DECLARE x INT" without it does not match.
    ParserDeclareOption rule(TokenType::Semicolon);
    return printPlSqlRule(rule, text);
}

void expectDeclares(std::initializer_list<PrintCase> cases)
{
    // A new rule is built for each case, so nothing left over from one case can change the next
    // one's outcome.
    expectPlSqlRule<ParserDeclareOption>(cases, TokenType::Semicolon);
}

TEST(PlDeclare, Variables)
{
    // A default must be a single literal here: a missing value or an expression such as a + 1
    // fails the whole section. The length in VARCHAR(10) does not appear in the printed type.
    expectDeclares({
        {"DECLARE a, b INT DEFAULT 0;", "[VAR a, b INT DEFAULT 0]"},
        {"DECLARE x VARCHAR(10);", "[VAR x VARCHAR]"},
        {"declare x int default 'a';", "[VAR x int DEFAULT 'a']"},
        {"DECLARE x INT DEFAULT;", "<failed>"},
        {"DECLARE x INT DEFAULT a + 1;", "<failed>"},
        {"DECLARE x INT", "<failed>"},
        {"DECLARE x;", "<failed>"},
        {"DECLARE;", "<failed>"},
    });
}

TEST(PlDeclare, ConditionsAndCursors)
{
    // The number after @ is the node's _pos. In these cases it is the zero-based token index of
    // the word after DECLARE, so "DECLARE x INT ; DECLARE c" puts c at 5. Text after the last
    // declaration is left unread and printed after " | ".
    expectDeclares({
        {"DECLARE c CONDITION FOR SQLSTATE VALUE '45000';", "[CONDITION c FOR SQLSTATE '45000' @1]"},
        {"DECLARE c CONDITION FOR SQLSTATE '23000';", "[CONDITION c FOR SQLSTATE '23000' @1]"},
        {"DECLARE c CONDITION FOR 1062;", "[CONDITION c FOR 1062 @1]"},
        {"DECLARE c CONDITION FOR 'x';", "<failed>"},
        {"DECLARE c CONDITION FOR SQLSTATE;", "<failed>"},
        {"DECLARE cur CURSOR FOR SELECT a FROM t;", "[CURSOR cur FOR SELECT [a] FROM t]"},
        {"DECLARE cur CURSOR FOR;", "<failed>"},
        {"DECLARE x INT; DECLARE c CONDITION FOR 1062; DECLARE cur CURSOR FOR SELECT 1;",
         "[VAR x INT, CONDITION c FOR 1062 @5, CURSOR cur FOR SELECT [1]]"},
        {"DECLARE x INT; DECLARE y INT", "<failed>"},
        {"DECLARE x INT; SELECT 1;", "[VAR x INT] | SELECT 1;"},
    });
}

TEST(PlDeclare, Handlers)
{
    // A handler's action must be a compound block or RETURN: a plain SET fails, and so does
    // SQLSTATE with no value after it.
    expectDeclares({
        {"DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;", "[CONTINUE HANDLER FOR [NOT FOUND] BEGIN [] @1]"},
        {"DECLARE EXIT HANDLER FOR 1062, SQLSTATE '23000' RETURN 0;",
         "[EXIT HANDLER FOR [1062, SQLSTATE '23000'] RETURN 0 @1]"},
        {"DECLARE UNDO HANDLER FOR SQLWARNING, SQLEXCEPTION, dup_key, SQLSTATE VALUE '42000' LOOP END LOOP;",
         "[UNDO HANDLER FOR [SQLWARNING, SQLEXCEPTION, dup_key, SQLSTATE '42000'] LOOP [] @1]"},
        {"DECLARE CONTINUE HANDLER FOR 1062 SET x = 1;", "<failed>"},
        {"DECLARE CONTINUE HANDLER FOR SQLSTATE BEGIN END;", "<failed>"},
        {"DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END; DECLARE y INT;",
         "[CONTINUE HANDLER FOR [NOT FOUND] BEGIN [] @1, VAR y INT]"},
    });
    // IGNORE is not one of the accepted actions. The rule reports it by throwing an internal error
    // with this text, not by failing to match.
    EXPECT_EQ(test_support::internalErrorOf([] { printDeclare("DECLARE IGNORE HANDLER FOR 1062 BEGIN END;"); }),
              "Input handle action is not support, please check");
}

TEST(PlDeclare, InBlockBody)
{
    // Declarations must come first in a block. The body then holds them as a single list in its
    // first item, and a DECLARE after a LOOP fails the whole block.
    expectPlSqlRule<ParserPlSqlQuery>(
        {
            {"BEGIN DECLARE done INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END; "
             "l: LOOP END LOOP l; RETURN done; END;",
             "BEGIN [[VAR done INT DEFAULT 0, CONTINUE HANDLER FOR [NOT FOUND] BEGIN [] @8], l: LOOP [], RETURN done]"},
            {"BEGIN LOOP END LOOP; DECLARE x INT; END;", "<failed>"},
        },
        TokenType::Semicolon);
}

TEST(PlDeclare, CloneIsDeep)
{
    ASTPtr node;
    ParserDeclareOption rule(TokenType::Semicolon);
    ASSERT_TRUE(parsesWhole(rule, "DECLARE a INT DEFAULT 1; DECLARE EXIT HANDLER FOR 1 RETURN 2;", &node));
    const std::string printed = printPlSql(node);
    // The copy must print exactly as the original did before cloning.
    ASTPtr copy = node->clone();
    EXPECT_EQ(printPlSql(copy), printed);
}

}
