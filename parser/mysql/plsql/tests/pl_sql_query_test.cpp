/*
 * Tests the compound-statement rule: BEGIN, LOOP, REPEAT and WHILE blocks with optional labels,
 * plus RETURN. Each case prints the parsed tree and compares it with an expected string or
 * "<failed>". Cases cover label matching and the fixed order and single use of items in a block
 * body. They also cover a separator other than the semicolon, that a clone shares no block info
 * with its source, and the depth limit that turns very deep nesting into an internal error.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_expression_list.h"
#include "parser/mysql/plsql/ast_pl_code_block.h"
#include "parser/mysql/plsql/parser_pl_sql_query.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

void expectPrograms(std::initializer_list<PrintCase> cases)
{
    // Each case gets its own rule, with the semicolon as separator.
    expectPlSqlRule<ParserPlSqlQuery>(cases, TokenType::Semicolon);
}

TEST(PlSqlQuery, BlocksAndLabels)
{
    // An end label must repeat the start label exactly, and case matters, so L1 does not close l1.
    // An end label with no start label fails. A backquoted label prints without its quotes.
    expectPrograms({
        {"BEGIN END;", "BEGIN []"},
        {"begin end ;", "BEGIN []"},
        {"l1: BEGIN END l1;", "l1: BEGIN []"},
        {"`my label`: BEGIN END `my label`;", "my label: BEGIN []"},
        {"l1: BEGIN END;", "<failed>"},
        {"l1: BEGIN END l2;", "<failed>"},
        {"BEGIN END l1;", "<failed>"},
        {"l1: LOOP END LOOP L1;", "<failed>"},
        {"l1: LOOP END LOOP l1;", "l1: LOOP []"},
        {"BEGIN END", "<failed>"},
        {"l1 BEGIN END l1;", "<failed>"},
        {"l1:", "<failed>"},
        {"REPEAT UNTIL x > 3 END REPEAT;", "REPEAT [] UNTIL greater(x, 3)"},
        {"r: REPEAT UNTIL x END REPEAT r;", "r: REPEAT [] UNTIL x"},
        {"REPEAT UNTIL END REPEAT;", "<failed>"},
        {"WHILE x < 3 DO END WHILE;", "WHILE less(x, 3) DO []"},
        {"w: WHILE TRUE DO END WHILE w;", "w: WHILE true DO []"},
        {"WHILE x END WHILE;", "<failed>"},
        {"LOOP END;", "<failed>"},
        {"BEGIN END; SELECT 1", "BEGIN [] | SELECT 1"},
    });
}

TEST(PlSqlQuery, Return)
{
    // RETURN needs both an expression and the closing separator.
    expectPrograms({
        {"RETURN 1 + 2;", "RETURN plus(1, 2)"},
        {"return x;", "RETURN x"},
        {"RETURN;", "<failed>"},
        {"RETURN 1", "<failed>"},
    });
}

TEST(PlSqlQuery, BodyItemsInTheirOrder)
{
    // A block body takes items in the order CASE, IF, nested BEGIN, LOOP, REPEAT, WHILE, RETURN,
    // each at most once, and any of them may be left out. IF before CASE, a repeated item, RETURN
    // before LOOP, a plain SELECT and a bare LEAVE all fail.
    expectPrograms({
        {"BEGIN IF a THEN LEAVE l1; END IF; LOOP END LOOP; RETURN x; END;",
         "BEGIN [IF a THEN LEAVE l1 END IF, LOOP [], RETURN x]"},
        {"BEGIN CASE WHEN a THEN LEAVE l; END CASE; IF b THEN ITERATE l; END IF; BEGIN END; LOOP END LOOP; "
         "REPEAT UNTIL c END REPEAT; WHILE d DO END WHILE; RETURN 0; END;",
         "BEGIN [CASE WHEN a THEN LEAVE l END CASE, IF b THEN ITERATE l END IF, BEGIN [], LOOP [], REPEAT [] UNTIL "
         "c, WHILE d DO [], RETURN 0]"},
        {"l1: LOOP l2: BEGIN RETURN 1; END l2; END LOOP l1;", "l1: LOOP [l2: BEGIN [RETURN 1]]"},
        {"BEGIN BEGIN BEGIN END; END; END;", "BEGIN [BEGIN [BEGIN []]]"},
        /// Items out of order, repeated items and plain statements are not body items.
        {"BEGIN IF a THEN LEAVE l; END IF; CASE WHEN a THEN LEAVE l; END CASE; END;", "<failed>"},
        {"BEGIN IF a THEN LEAVE l; END IF; IF b THEN LEAVE l; END IF; END;", "<failed>"},
        {"BEGIN LOOP END LOOP; LOOP END LOOP; END;", "<failed>"},
        {"BEGIN RETURN 1; LOOP END LOOP; END;", "<failed>"},
        {"BEGIN SELECT 1; END;", "<failed>"},
        {"BEGIN LEAVE l1; END;", "<failed>"},
        {"REPEAT LOOP END LOOP; UNTIL a END REPEAT;", "REPEAT [LOOP []] UNTIL a"},
        {"WHILE a DO RETURN 1; END WHILE;", "WHILE a DO [RETURN 1]"},
    });
}

TEST(PlSqlQuery, NotCompoundStatements)
{
    // IF, CASE, plain statements and DECLARE are not accepted by this rule on their own, and
    // neither are empty text or a lone colon.
    expectPrograms({
        {"IF a THEN LEAVE l1; END IF;", "<failed>"},
        {"CASE WHEN a THEN LEAVE l1; END CASE;", "<failed>"},
        {"SELECT 1;", "<failed>"},
        {"DECLARE x INT;", "<failed>"},
        {"", "<failed>"},
        {":", "<failed>"},
    });
}

TEST(PlSqlQuery, OtherSeparator)
{
    // The separator given to the rule is the one it expects after every item and block end. With a
    // comma, a semicolon-terminated block fails.
    ParserPlSqlQuery rule(TokenType::Comma);
    EXPECT_EQ(printPlSqlRule(rule, "BEGIN LOOP END LOOP, RETURN 1, END,"), "BEGIN [LOOP [], RETURN 1]");
    EXPECT_EQ(printPlSqlRule(rule, "BEGIN END;"), "<failed>");
}

TEST(PlSqlQuery, CloneIsDeep)
{
    ASTPtr node;
    ParserPlSqlQuery rule(TokenType::Semicolon);
    ASSERT_TRUE(parsesWhole(rule, "l1: WHILE a DO REPEAT UNTIL b END REPEAT; END WHILE l1;", &node));
    ASTPtr copy = node->clone();
    EXPECT_EQ(printPlSql(copy), printPlSql(node));
    // These casts rely on the root being a WHILE block, which the text parsed above ensures.
    auto & block = static_cast<ASTPLCodeBlock &>(*copy);
    auto & info = static_cast<ExtraWhileBlockInfo &>(*block._block_info);
    // The copy must own a separate block info object; if it were shared, the edits below would
    // reach the original.
    EXPECT_NE(block._block_info, static_cast<ASTPLCodeBlock &>(*node)._block_info);
    // Replacing the copy's WHILE body and changing its label must leave the original printing as
    // before.
    info._while_body = std::make_shared<ASTExpressionList>();
    block._label = "l2";
    EXPECT_EQ(printPlSql(node), "l1: WHILE a DO [REPEAT [] UNTIL b]");
}

// Depth 2 gives "BEGIN BEGIN END; END; ", one block directly inside another.
std::string nestedBlocks(size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "BEGIN ";
    for (size_t i = 0; i < depth; ++i)
        text += "END; ";
    return text;
}

/// IF a THEN BEGIN ... END; END IF; nested `depth` times inside one block.
std::string nestedIfs(size_t depth)
{
    // nestedIfs(1) gives "BEGIN IF a THEN BEGIN END; END IF; END;", so each level adds both an IF
    // and a BEGIN.
    std::string text = "BEGIN ";
    for (size_t i = 0; i < depth; ++i)
        text += "IF a THEN BEGIN ";
    for (size_t i = 0; i < depth; ++i)
        text += "END; END IF; ";
    return text + "END;";
}

TEST(PlSqlQuery, NestingIsBounded)
{
    ASTPtr node;
    ParserPlSqlQuery rule(TokenType::Semicolon);
    // 200 nested blocks parse. At 100000 levels parseWithRule throws the "nested too deeply"
    // internal error instead of returning a failed match, and the same holds for nested IFs.
    EXPECT_TRUE(parsesWhole(rule, nestedBlocks(200), &node));
    EXPECT_EQ(test_support::internalErrorOf([&] { parseWithRule(rule, nestedBlocks(100000)); }),
              "Query is nested too deeply");
    EXPECT_TRUE(parsesWhole(rule, nestedIfs(100)));
    EXPECT_EQ(test_support::internalErrorOf([&] { parseWithRule(rule, nestedIfs(100000)); }),
              "Query is nested too deeply");
}

}
