/*
 * Tests ParserTablesInSelectQuery, the rule for a FROM list, through parseAndPrint. That helper
 * gives the printed tree, "<stopped at: rest>" when text is left unread, or "<failed>". The cases
 * cover single table expressions, join spellings and how they print, joins that stop unread,
 * strictness mistakes reported as internal errors, the node shape of a comma join, the constructor
 * flag for aliases without AS, and clone.
 */
#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "parser/ast_tables_in_select_query.h"
#include "parser/parser_tables_in_select_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

// The true argument lets an alias follow the table without AS; AliasWithoutAsOnlyWhenAllowed shows
// the false case.
std::string printFrom(const char * text)
{
    ParserTablesInSelectQuery rule(true);
    return parseAndPrint(rule, text);
}

TEST(FromClause, TableExpressions)
{
    // SAMPLE 0.1 prints as the ratio 1/10. OFFSET is read only after SAMPLE, so "t OFFSET 1/2"
    // stops at OFFSET. A SAMPLE that is not a number fails the whole text.
    const PrintCase cases[] = {
        {"(SELECT 1)", "({SELECT [1]})"},
        {"numbers(10)", "numbers(10)"},
        {"db.t", "db.t"},
        {"'t'", "t"},
        {"t AS x", "t AS x"},
        {"t x", "t AS x"},
        {"t FINAL", "t FINAL"},
        {"t FINAL SAMPLE 1/10 OFFSET 1/2", "t FINAL SAMPLE 1/10 OFFSET 1/2"},
        {"t SAMPLE 0.1", "t SAMPLE 1/10"},
        {"t OFFSET 1/2", "<stopped at: OFFSET 1/2>"},
        {"''", "<failed>"},
        {"t SAMPLE x", "<failed>"},
    };
    expectPrinted(printFrom, cases);
}

TEST(FromClause, Joins)
{
    // A bare JOIN prints as INNER, and a bare SEMI or ANTI prints as LEFT. ONLY prints as ANTI,
    // and OUTER is dropped. A second strictness word after the kind wins: "ANY LEFT ALL" gives
    // ALL. An unbracketed USING takes the whole comma list ("USING x, y"), and an ARRAY JOIN list
    // absorbs the following ", b".
    const PrintCase cases[] = {
        {"a, b", "a, b"},
        {"a, b, c", "a, b, c"},
        {"a JOIN b ON c", "a INNER JOIN b ON c"},
        {"a INNER JOIN b ON c", "a INNER JOIN b ON c"},
        {"a SEMI JOIN b ON c", "a SEMI LEFT JOIN b ON c"},
        {"a ANTI JOIN b ON c", "a ANTI LEFT JOIN b ON c"},
        {"a ONLY JOIN b ON c", "a ANTI LEFT JOIN b ON c"},
        {"a ASOF JOIN b ON c", "a ASOF INNER JOIN b ON c"},
        {"a LEFT ANY JOIN b ON c", "a ANY LEFT JOIN b ON c"},
        {"a ANY LEFT JOIN b ON c", "a ANY LEFT JOIN b ON c"},
        {"a ANY LEFT ALL JOIN b ON c", "a ALL LEFT JOIN b ON c"},
        {"a SEMI RIGHT JOIN b ON c", "a SEMI RIGHT JOIN b ON c"},
        {"a FULL OUTER JOIN b ON c", "a FULL JOIN b ON c"},
        {"a RIGHT OUTER JOIN b ON c", "a RIGHT JOIN b ON c"},
        {"a GLOBAL LEFT OUTER JOIN b USING (x, y)", "a GLOBAL LEFT JOIN b USING [x, y]"},
        {"a AS z LOCAL JOIN b USING x, y", "a AS z LOCAL INNER JOIN b USING [x, y]"},
        {"a LEFT JOIN b USING x", "a LEFT JOIN b USING [x]"},
        {"a CROSS JOIN b", "a CROSS JOIN b"},
        {"a PASTE JOIN b", "a PASTE JOIN b"},
        {"a JOIN b ON x JOIN c USING (y), d", "a INNER JOIN b ON x INNER JOIN c USING [y], d"},
        {"a AS x JOIN (SELECT 1) AS y ON x.id = y.id", "a AS x INNER JOIN ({SELECT [1]}) AS y ON equals(x.id, y.id)"},
        {"a LEFT ARRAY JOIN arr", "a LEFT ARRAY JOIN [arr]"},
        {"a ARRAY JOIN arr AS x, b", "a ARRAY JOIN [arr AS x, b]"},
        {"a INNER ARRAY JOIN arr", "a ARRAY JOIN [arr]"},
        {"a ARRAY JOIN arr JOIN b ON c", "a ARRAY JOIN [arr] INNER JOIN b ON c"},
    };
    expectPrinted(printFrom, cases);
}

TEST(FromClause, IncompleteJoinsAreLeftUnread)
{
    // An incomplete join is left entirely unread, so the rest starts at its first word. CROSS JOIN
    // takes no ON. In "ARRAY JOIN arr", ARRAY is read as the table name, and the condition-less
    // "JOIN arr" stops.
    const PrintCase cases[] = {
        {"a CROSS JOIN b ON c", "<stopped at: ON c>"},
        {"a JOIN b", "<stopped at: JOIN b>"},
        {"a LEFT JOIN b", "<stopped at: LEFT JOIN b>"},
        {"a INNER OUTER JOIN b ON c", "<stopped at: INNER OUTER JOIN b ON c>"},
        {"a LEFT JOIN b USING (x", "<stopped at: LEFT JOIN b USING (x>"},
        {"a LEFT JOIN b ON", "<stopped at: LEFT JOIN b ON>"},
        {"ARRAY JOIN arr", "<stopped at: JOIN arr>"},
    };
    expectPrinted(printFrom, cases);
}

TEST(FromClause, StrictnessErrors)
{
    // These throw rather than stop. Any of ANY, ALL or SEMI before CROSS or PASTE gives the
    // ANY-or-ALL message. SEMI, ANTI or ONLY with INNER or FULL gives the LEFT-or-RIGHT message,
    // and CROSS or ONLY without JOIN still reaches these checks.
    const PrintCase cases[] = {
        {"a ANY CROSS JOIN b", "You must not specify ANY or ALL for CROSS JOIN."},
        {"a CROSS ALL JOIN b", "You must not specify ANY or ALL for CROSS JOIN."},
        {"a ANY CROSS b", "You must not specify ANY or ALL for CROSS JOIN."},
        {"a SEMI PASTE JOIN b", "You must not specify ANY or ALL for PASTE JOIN."},
        {"a SEMI FULL JOIN b ON c", "SEMI|ANTI JOIN should be LEFT or RIGHT."},
        {"a ANTI INNER JOIN b ON c", "SEMI|ANTI JOIN should be LEFT or RIGHT."},
        {"a INNER ONLY b", "SEMI|ANTI JOIN should be LEFT or RIGHT."},
    };
    // internalErrorOf returns the thrown error's message. value_or("") turns a case that throws
    // nothing into an empty string, which then fails the comparison.
    expectPrinted(
        [](const char * text) { return test_support::internalErrorOf([&] { printFrom(text); }).value_or(""); }, cases);
}

// For "a, b", the first element carries no join. The second element carries an ASTTableJoin of
// kind Comma with every other attribute unspecified and no ON or USING.
TEST(FromClause, CommaJoinShape)
{
    ASTPtr node;
    ParserTablesInSelectQuery rule(true);
    ASSERT_TRUE(parsesWhole(rule, "a, b", &node));
    const auto & elements = node->Cast<ASTTablesInSelectQuery>()._children;
    ASSERT_EQ(elements.size(), 2u);
    const auto & first = elements[0]->Cast<ASTTablesInSelectQueryElement>();
    EXPECT_FALSE(first._table_join);
    EXPECT_FALSE(first._array_join);
    const auto & join = elements[1]->Cast<ASTTablesInSelectQueryElement>()._table_join->Cast<ASTTableJoin>();
    EXPECT_EQ(join._kind, JoinKind::Comma);
    EXPECT_EQ(join._locality, JoinLocality::Unspecified);
    EXPECT_EQ(join._strictness, JoinStrictness::Unspecified);
    EXPECT_FALSE(join._on_expression);
    EXPECT_FALSE(join._using_expression_list);
}

TEST(FromClause, AliasWithoutAsOnlyWhenAllowed)
{
    // With the flag false, "t x" stops before x because an alias then needs AS.
    ParserTablesInSelectQuery rule(false);
    EXPECT_EQ(parseAndPrint(rule, "t x"), "<stopped at: x>");
    EXPECT_EQ(parseAndPrint(rule, "t AS x"), "t AS x");
}

// The three elements are a table with SAMPLE, a LEFT JOIN with USING, and an ARRAY JOIN. Each
// cloned element, and the sample-size node inside the first, must be a new object that prints the
// same.
TEST(FromClause, CloneHoldsExactlyTheElements)
{
    ASTPtr node;
    ParserTablesInSelectQuery rule(true);
    ASSERT_TRUE(parsesWhole(rule, "a SAMPLE 1/2 LEFT JOIN b USING (x) ARRAY JOIN arr", &node));
    auto copy = node->clone();
    const auto & original = node->Cast<ASTTablesInSelectQuery>()._children;
    const auto & cloned = copy->Cast<ASTTablesInSelectQuery>()._children;
    ASSERT_EQ(cloned.size(), 3u);
    for (size_t i = 0; i < cloned.size(); ++i)
        EXPECT_NE(cloned[i], original[i]);
    EXPECT_EQ(printTree(copy), printTree(node));
    EXPECT_NE(
        cloned[0]->Cast<ASTTablesInSelectQueryElement>()._table_expression->Cast<ASTTableExpression>()._sample_size,
        original[0]->Cast<ASTTablesInSelectQueryElement>()._table_expression->Cast<ASTTableExpression>()._sample_size);
}

}
