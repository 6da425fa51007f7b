/*
 * Tests for one WITH element: a name bound to a bracketed subquery, or any expression with an
 * optional alias. They also check that cloning the named-subquery form copies its subquery.
 */
#include <gtest/gtest.h>

#include "parser/ast_with_element.h"
#include "parser/parser_with_element.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

TEST(WithElement, NamedSubqueryOrExpression)
{
    // A back-quoted name prints without its quotes. With an unclosed bracket the subquery form
    // fails, so the element falls back to the bare identifier x and leaves the rest unread.
    const PrintCase cases[] = {
        {"x AS (SELECT 1)", "x AS ({SELECT [1]})"},
        {"`my x` AS (SELECT a FROM t UNION ALL SELECT b FROM u)",
         "my x AS ({SELECT [a] FROM t UNION ALL SELECT [b] FROM u})"},
        {"1", "1"},
        {"1 AS one", "1 AS one"},
        {"a + 1 AS b", "plus(a, 1) AS b"},
        {"(SELECT 1) AS x", "({SELECT [1]}) AS x"},
        {"x AS y", "x AS y"},
        {"x AS (SELECT 1", "<stopped at: AS (SELECT 1>"},
        {"", "<failed>"},
    };
    expectPrinted(
        [](const char * text) {
            ParserWithElement rule;
            return parseAndPrint(rule, text);
        },
        cases);
}

TEST(WithElement, NodeAndClone)
{
    ASTPtr node;
    ParserWithElement rule;
    ASSERT_TRUE(parsesWhole(rule, "x AS (SELECT 1)", &node));
    const auto & element = node->Cast<ASTWithElement>();
    EXPECT_EQ(element._name, "x");
    // The named form stores its query as a subquery node.
    EXPECT_EQ(element._subquery->_kind, T_Subquery);

    auto copy = node->clone();
    EXPECT_EQ(copy->Cast<ASTWithElement>()._name, "x");
    // The clone holds its own subquery node, not the original's pointer.
    EXPECT_NE(copy->Cast<ASTWithElement>()._subquery, element._subquery);
    EXPECT_EQ(printTree(copy), printTree(node));
}

}
