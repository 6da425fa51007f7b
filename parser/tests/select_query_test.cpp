/*
 * Tests ParserSelectQuery by printing the tree it builds in a bracketed form and comparing it with
 * the expected text, where "<failed>" marks no match and "<stopped at: ...>" the unread rest. The
 * cases show that clauses are read only in one fixed order and that other spellings, such as
 * OFFSET/FETCH, TOP and DISTINCT ON, are rewritten into the LIMIT fields. Contradictory clause
 * combinations throw an InternalException with a message instead of merely failing. The last two
 * tests inspect ASTSelectQuery fields directly and check that clone gives a tree sharing no
 * children with the original.
 */
#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "parser/ast_literal.h"
#include "parser/ast_select_query.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/parser_select_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

std::string printSelect(const char * text)
{
    // A fresh rule for each call, so nothing carries over from one case to the next.
    ParserSelectQuery rule;
    return parseAndPrint(rule, text);
}

/// The message of the InternalException that parsing `text` throws, or "" when none.
std::string selectError(const char * text)
{
    // internalErrorOf runs the lambda and yields the message of any InternalException it throws.
    // value_or("") turns the no-exception case into an empty string, so a case expecting an error
    // fails visibly when parsing succeeds.
    return test_support::internalErrorOf([&] { printSelect(text); }).value_or("");
}

TEST(SelectQuery, ClausesInTheirFixedOrder)
{
    // A trailing comma in the select list is dropped, and FROM may come before SELECT. "LIMIT 20
    // OFFSET 10" prints as "LIMIT 10, 20", offset first. ROLLUP(...) and CUBE(...) become a plain
    // list plus WITH ROLLUP or WITH CUBE. "ORDER BY all" on its own becomes ORDER BY ALL, but next
    // to other items it is an ordinary column. A FETCH after a LIMIT replaces it: "LIMIT 3 FETCH
    // FIRST 4" prints LIMIT 4. TOP becomes an ordinary LIMIT.
    const PrintCase cases[] = {
        {"SELECT 1", "SELECT [1]"},
        {"SELECT a, b FROM t", "SELECT [a, b] FROM t"},
        {"SELECT a x, b AS y FROM t", "SELECT [a AS x, b AS y] FROM t"},
        {"SELECT a, b, FROM t", "SELECT [a, b] FROM t"},
        {"FROM t SELECT a", "SELECT [a] FROM t"},
        {"SELECT ALL a", "SELECT [a]"},
        {"SELECT DISTINCT a FROM t", "SELECT DISTINCT [a] FROM t"},
        {"SELECT a FROM t PREWHERE b WHERE c GROUP BY a, b HAVING d",
         "SELECT [a] FROM t PREWHERE b WHERE c GROUP BY [a, b] HAVING d"},
        {"SELECT a FROM t GROUP BY ALL", "SELECT [a] FROM t GROUP BY ALL"},
        {"SELECT a FROM t GROUP BY ROLLUP(a, b)", "SELECT [a] FROM t GROUP BY [a, b] WITH ROLLUP"},
        {"SELECT a FROM t GROUP BY CUBE(a)", "SELECT [a] FROM t GROUP BY [a] WITH CUBE"},
        {"SELECT a FROM t GROUP BY a WITH ROLLUP WITH TOTALS",
         "SELECT [a] FROM t GROUP BY [a] WITH ROLLUP WITH TOTALS"},
        {"SELECT a FROM t GROUP BY ROLLUP(a) WITH CUBE", "SELECT [a] FROM t GROUP BY [a] WITH ROLLUP WITH CUBE"},
        {"SELECT a FROM t GROUP BY a WITH TOTALS", "SELECT [a] FROM t GROUP BY [a] WITH TOTALS"},
        {"SELECT a FROM t ORDER BY a DESC, b", "SELECT [a] FROM t ORDER BY [a DESC, b ASC]"},
        {"SELECT a FROM t ORDER BY all", "SELECT [a] FROM t ORDER BY ALL [all ASC]"},
        {"SELECT a FROM t ORDER BY all, b", "SELECT [a] FROM t ORDER BY [all ASC, b ASC]"},
        {"SELECT a FROM t ORDER BY a WITH FILL INTERPOLATE",
         "SELECT [a] FROM t ORDER BY [a ASC WITH FILL] INTERPOLATE []"},
        {"SELECT a FROM t ORDER BY a WITH FILL INTERPOLATE (b AS b + 1)",
         "SELECT [a] FROM t ORDER BY [a ASC WITH FILL] INTERPOLATE [b AS plus(b, 1)]"},
        {"SELECT a FROM t LIMIT 10", "SELECT [a] FROM t LIMIT 10"},
        {"SELECT a FROM t LIMIT 10, 20", "SELECT [a] FROM t LIMIT 10, 20"},
        {"SELECT a FROM t LIMIT 20 OFFSET 10", "SELECT [a] FROM t LIMIT 10, 20"},
        {"SELECT a FROM t LIMIT 2 BY a LIMIT 10", "SELECT [a] FROM t LIMIT 2 BY [a] LIMIT 10"},
        {"SELECT a FROM t LIMIT 1, 2 BY a, b LIMIT 3 OFFSET 4", "SELECT [a] FROM t LIMIT 1, 2 BY [a, b] LIMIT 4, 3"},
        {"SELECT a FROM t ORDER BY a LIMIT 2 BY a LIMIT 5, 6 WITH TIES",
         "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 2 BY [a] LIMIT 5, 6 WITH TIES"},
        {"SELECT a FROM t ORDER BY a LIMIT 5 WITH TIES", "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 5 WITH TIES"},
        {"SELECT a FROM t OFFSET 5", "SELECT [a] FROM t OFFSET 5"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 ROWS FETCH FIRST 3 ROWS ONLY",
         "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 5, 3"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 ROW FETCH NEXT 3 ROW WITH TIES",
         "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 5, 3 WITH TIES"},
        {"SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS ONLY", "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 3"},
        {"SELECT a FROM t ORDER BY a LIMIT 3 FETCH FIRST 4 ROWS ONLY", "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 4"},
        {"SELECT DISTINCT ON (a, b) * FROM t", "SELECT [*] FROM t LIMIT 1 BY [a, b]"},
        {"SELECT DISTINCT ON (a) * FROM t LIMIT 5", "SELECT [*] FROM t LIMIT 1 BY [a] LIMIT 5"},
        {"SELECT TOP 5 a FROM t", "SELECT [a] FROM t LIMIT 5"},
        {"SELECT TOP (5) WITH TIES a FROM t ORDER BY a", "SELECT [a] FROM t ORDER BY [a ASC] LIMIT 5 WITH TIES"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", "WITH [x AS ({SELECT [1]})] SELECT [*] FROM x"},
        {"WITH 1 AS one, 2 SELECT one", "WITH [1 AS one, 2] SELECT [one]"},
    };
    expectPrinted(printSelect, cases);
}

TEST(SelectQuery, SettingsAndSubqueries)
{
    // Subqueries print inside braces. A parenthesised EXPLAIN in FROM turns into SELECT * over
    // viewExplain, with the explain kind passed as a string argument.
    const PrintCase cases[] = {
        {"SELECT 1 SETTINGS max_threads = 8, mode = 'fast'", "SELECT [1] SETTINGS max_threads = 8, mode = 'fast'"},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1)", "SELECT [a] FROM t WHERE exists(({SELECT [1]}))"},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u)", "SELECT [a] FROM t WHERE in(a, ({SELECT [b] FROM u}))"},
        {"SELECT (SELECT max(b) FROM u) AS m", "SELECT [({SELECT [max(b)] FROM u}) AS m]"},
        {"SELECT * FROM view(SELECT 1)", "SELECT [*] FROM view({SELECT [1]})"},
        {"SELECT * FROM (EXPLAIN AST SELECT 1)",
         "SELECT [*] FROM ({SELECT [*] FROM viewExplain('EXPLAIN AST', '', ({SELECT [1]}))})"},
    };
    expectPrinted(printSelect, cases);
}

TEST(SelectQuery, StopsBeforeWhatItDoesNotRead)
{
    // The rule stops before the first token it cannot place: a second FROM, a FOR clause,
    // INTERPOLATE with no WITH FILL before it, UNION, or a FETCH that follows an OFFSET written
    // without ROW or ROWS.
    const PrintCase cases[] = {
        {"FROM t SELECT a FROM u", "<stopped at: FROM u>"},
        {"SELECT a FROM t AS x FOR UPDATE", "<stopped at: FOR UPDATE>"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 FETCH FIRST 3 ROWS ONLY", "<stopped at: FETCH FIRST 3 ROWS ONLY>"},
        {"SELECT a FROM t ORDER BY a INTERPOLATE", "<stopped at: INTERPOLATE>"},
        {"SELECT a FROM t LIMIT 5 OFFSET 2 FETCH FIRST 1 ROWS ONLY", "<stopped at: FETCH FIRST 1 ROWS ONLY>"},
        {"SELECT 1 UNION SELECT 2", "<stopped at: UNION SELECT 2>"},
    };
    expectPrinted(printSelect, cases);
}

TEST(SelectQuery, Mismatches)
{
    // Each of these gives no match rather than a partial read. The causes are a keyword with
    // nothing after it, ALL and DISTINCT together, an unclosed parenthesis, a clause repeated or
    // given twice in forms that clash, ROLLUP or GROUPING SETS without parentheses, and a FETCH
    // missing FIRST/NEXT, ROWS or ONLY.
    for (const char * text : {
             "SELECT",
             "SELECT ALL DISTINCT a",
             "SELECT DISTINCT ALL a",
             "SELECT ALL DISTINCT ON (a) b",
             "SELECT DISTINCT ON a b",
             "SELECT DISTINCT ON (a b",
             "SELECT TOP a FROM t",
             "SELECT TOP (5 a FROM t",
             "WITH SELECT 1",
             "FROM SELECT 1",
             "SELECT a FROM t GROUP BY ROLLUP a",
             "SELECT a FROM t GROUP BY GROUPING SETS a",
             "SELECT a FROM t GROUP BY a WITH",
             "SELECT a FROM t GROUP BY a WITH TOTALS WITH TOTALS",
             "SELECT a FROM t GROUP BY a WITH ROLLUP WITH CUBE",
             "SELECT a FROM t WHERE",
             "SELECT a FROM t ORDER BY a FETCH 3 ROWS ONLY",
             "SELECT a FROM t ORDER BY a FETCH FIRST 3 ONLY",
             "SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS",
             "SELECT a FROM t LIMIT 5 LIMIT 6",
             "SELECT a FROM t LIMIT 1 BY a LIMIT",
         })
        EXPECT_EQ(printSelect(text), "<failed>") << text;
}

TEST(SelectQuery, ContradictoryClausesThrow)
{
    // These combinations are read token by token but contradict each other, so the rule throws
    // with the given message. WITH TIES needs ORDER BY and cannot go with LIMIT BY or DISTINCT ON,
    // TOP excludes LIMIT, ROW and ROWS exclude each other, and OFFSET ... FETCH needs ORDER BY.
    const PrintCase cases[] = {
        {"SELECT DISTINCT ON (a) * FROM t LIMIT 1 BY b", "Can not use DISTINCT ON alongside LIMIT BY"},
        {"SELECT DISTINCT ON (a) * FROM t ORDER BY a LIMIT 1 WITH TIES",
         "Can not use WITH TIES alongside LIMIT BY/DISTINCT ON"},
        {"SELECT a FROM t ORDER BY a LIMIT 2 WITH TIES BY a", "Can not use WITH TIES alongside LIMIT BY/DISTINCT ON"},
        {"SELECT a FROM t ORDER BY a LIMIT 1, 2 WITH TIES BY a",
         "Can not use WITH TIES alongside LIMIT BY/DISTINCT ON"},
        {"SELECT TOP 5 a FROM t LIMIT 3", "Can not use TOP and LIMIT together"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 ROW ROWS", "Can not use ROW and ROWS together"},
        {"SELECT a FROM t ORDER BY a FETCH FIRST 3 ROW ROWS ONLY", "Can not use ROW and ROWS together"},
        {"SELECT a FROM t OFFSET 5 ROWS FETCH FIRST 3 ROWS ONLY", "Can not use OFFSET FETCH clause without ORDER BY"},
        {"SELECT a FROM t ORDER BY a FETCH FIRST NEXT 3 ROWS ONLY", "Can not use FIRST and NEXT together"},
        {"SELECT a FROM t LIMIT 1 WITH TIES", "Can not use WITH TIES without ORDER BY"},
        {"SELECT TOP (5) WITH TIES a FROM t", "Can not use WITH TIES without ORDER BY"},
        {"SELECT a FROM t LIMIT 1 BY a LIMIT 2 WITH TIES", "Can not use WITH TIES without ORDER BY"},
    };
    expectPrinted(selectError, cases);
}

TEST(SelectQuery, DistinctOnBecomesLimitOneBy)
{
    ASTPtr node;
    ParserSelectQuery rule;
    // DISTINCT ON (a, b) leaves `_distinct` false and the plain LIMIT fields empty. It fills only
    // the LIMIT BY fields, with a UInt64 literal as the length and the listed expressions as the
    // BY list.
    ASSERT_TRUE(parsesWhole(rule, "SELECT DISTINCT ON (a, b) * FROM t", &node));
    const auto & select = node->Cast<ASTSelectQuery>();
    EXPECT_FALSE(select._distinct);
    EXPECT_FALSE(select._limit_length);
    EXPECT_FALSE(select._limit_offset);
    ASSERT_TRUE(select._limit_by_length);
    EXPECT_EQ(select._limit_by_length->Cast<ASTLiteral>()._value.getType(), FieldVal::Types::UInt64);
    EXPECT_EQ(printTree(select._limit_by_expr), "[a, b]");
}

TEST(SelectQuery, CloneIsIndependent)
{
    ASTPtr node;
    ParserSelectQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "SELECT * FROM t WHERE a = 1 GROUP BY a WITH TOTALS", &node));
    // The copy prints the same, but each child must be a new node; absent clauses stay null and
    // flags such as WITH TOTALS are carried over.
    auto copy = node->clone();
    auto & original = node->Cast<ASTSelectQuery>();
    auto & cloned = copy->Cast<ASTSelectQuery>();
    EXPECT_EQ(printTree(copy), printTree(node));
    EXPECT_NE(cloned._select_expr, original._select_expr);
    EXPECT_NE(cloned._table_expr, original._table_expr);
    EXPECT_NE(cloned._where_expr, original._where_expr);
    EXPECT_FALSE(cloned._having_expr);
    EXPECT_TRUE(cloned._group_by_with_totals);

    // Clearing a child of the copy leaves the original's WHERE in place, which shows that the two
    // trees share no node.
    cloned._where_expr = nullptr;
    EXPECT_EQ(printTree(original._where_expr), "equals(a, 1)");
}

}
