/*
 * Tests ParserTableReferencesQuery, the rule that reads a comma-separated list of table
 * references, mostly by printing what it parses along with the text it leaves. The print cases
 * cover single tables with partitions, aliases and index hints, { OJ ... } braces, parenthesized
 * lists and joins. Other tests read hint types straight from the tree, check that deep nesting is
 * bounded, and check that clone copies deeply. A fresh rule object is made for each parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_table_reference.h"
#include "parser/parser_table_reference.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

// The output is the parsed list in brackets, then " | " and any text left unparsed. For example,
// "t1 a" gives "[t1] | a", because an alias without AS is not taken.
std::string printReferences(std::string_view text)
{
    ParserTableReferencesQuery rule;
    return printWithRest(rule, text);
}

TEST(TableReferences, SingleTables)
{
    // Each pair is an input and its expected print. When a reference fails partway, as in "t1
    // PARTITION p0" with no parentheses, the expected print is an <empty> element and the whole
    // reference is left as rest. A trailing USE only ends the list after t1, and braces without OJ
    // consume nothing.
    const PrintCase cases[] = {
        {"t1", "[t1]"},
        {"db.t1 PARTITION (p0, p1) AS a USE INDEX FOR JOIN i1, i2",
         "[db.t1 PARTITION (p0, p1) AS a USE INDEX FOR JOIN (i1, i2)]"},
        {"t1, t2", "[t1, t2]"},
        {"t1 AS a, t2 AS b", "[t1 AS a, t2 AS b]"},
        {"t1, ;", "[t1, <empty>] | ;"},
        {"t1 a", "[t1] | a"},
        {"{ OJ t1 }", "[t1]"},
        {"{ t1 }", "[] | { t1 }"},
        {"(t1, t2)", "[([t1, t2])]"},
        {"( )", "[([<empty>])]"},
        {"t1 PARTITION ()", "[t1]"},
        {"t1 PARTITION p0", "[<empty>] | t1 PARTITION p0"},
        {"t1 AS", "[<empty>] | t1 AS"},
        {"t1 USE INDEX (i1)", "[t1] | USE INDEX (i1)"},
        {"t1 USE", "[t1] | USE"},
        {"t1 IGNORE KEY FOR ORDER BY k1", "[t1 IGNORE KEY FOR ORDER BY (k1)]"},
        {"t1 FORCE INDEX FOR JOIN FORCE KEY FOR GROUP BY k", "[t1 FORCE KEY FOR GROUP BY (k)]"},
        {"t1 USE INDEX FOR JOIN i1, t2", "[t1 USE INDEX FOR JOIN (i1, t2)]"},
        {"t1 USE KEY FOR GROUP BY", "[t1 USE KEY FOR GROUP BY ()]"},
        /// Hints follow one another only after a comma, and a comma continues the index names.
        {"t1 IGNORE INDEX FOR JOIN a USE KEY FOR ORDER BY b",
         "[t1 IGNORE INDEX FOR JOIN (a)] | USE KEY FOR ORDER BY b"},
    };
    expectPrinted(printReferences, cases);
}

TEST(TableReferences, AllEighteenHints)
{
    const char * hints[] = {"USE INDEX FOR JOIN",    "USE INDEX FOR ORDER BY",    "USE INDEX FOR GROUP BY",
                            "USE KEY FOR JOIN",      "USE KEY FOR ORDER BY",      "USE KEY FOR GROUP BY",
                            "IGNORE INDEX FOR JOIN", "IGNORE INDEX FOR ORDER BY", "IGNORE INDEX FOR GROUP BY",
                            "IGNORE KEY FOR JOIN",   "IGNORE KEY FOR ORDER BY",   "IGNORE KEY FOR GROUP BY",
                            "FORCE INDEX FOR JOIN",  "FORCE INDEX FOR ORDER BY",  "FORCE INDEX FOR GROUP BY",
                            "FORCE KEY FOR JOIN",    "FORCE KEY FOR ORDER BY",    "FORCE KEY FOR GROUP BY"};
    // The position of each phrase is the hint type it must parse to, so the array order must
    // follow the numbering of _hint_type. For example, "IGNORE KEY FOR ORDER BY" sits at position
    // 10, so it must give hint type 10.
    for (size_t type = 0; type < std::size(hints); ++type)
    {
        ASTPtr node;
        ParserTableReferencesQuery rule;
        ASSERT_TRUE(parsesWhole(rule, std::string("t ") + hints[type] + " i", &node)) << hints[type];
        // Walks from the list to its first reference, then its table factor and identifier, then
        // the first entry of its hint list.
        const auto & reference = node->Cast<ASTExpressionList>()._children.at(0)->Cast<ASTTableReference>();
        const auto & table
            = reference._table_factor->Cast<ASTTableFactor>()._table_ident->Cast<ASTTableFactorTableIdent>();
        const auto & hint
            = table._index_hint_list->Cast<ASTExpressionList>()._children.at(0)->Cast<ASTTableFactorIndexHint>();
        EXPECT_EQ(hint._hint_type, type) << hints[type];
        EXPECT_EQ(hint._index_list, std::vector<std::string>{"i"});
    }
}

TEST(TableReferences, JoinsNestToTheLeft)
{
    // A join chain prints with the earliest join innermost, as in "((t1 JOIN t2 ON a) JOIN t3
    // USING [x, y])". If a join lacks its condition, or USING lacks parentheses, only t1 is kept
    // and the whole join text is left as rest. An unclosed parenthesis consumes nothing.
    const PrintCase cases[] = {
        {"t1 JOIN t2 ON c", "[(t1 JOIN t2 ON c)]"},
        {"t1 INNER JOIN t2 ON t1.id = t2.id", "[(t1 JOIN t2 ON equals(t1.id, t2.id))]"},
        {"t1 JOIN t2 ON a JOIN t3 USING (x, y)", "[((t1 JOIN t2 ON a) JOIN t3 USING [x, y])]"},
        {"t1 CROSS JOIN t2", "[(t1 CROSS JOIN t2)]"},
        {"t1 STRAIGHT JOIN t2 ON a", "[(t1 STRAIGHT JOIN t2 ON a)]"},
        {"t1 LEFT OUTER JOIN t2 ON a", "[(t1 LEFT JOIN t2 ON a)]"},
        {"t1 RIGHT JOIN t2 USING (a)", "[(t1 RIGHT JOIN t2 USING [a])]"},
        {"t1 NATURAL JOIN t2", "[(t1 NATURAL JOIN t2)]"},
        {"t1 NATURAL INNER JOIN t2", "[(t1 NATURAL JOIN t2)]"},
        {"t1 NATURAL t2", "[(t1 NATURAL JOIN t2)]"},
        {"t1 NATURAL LEFT OUTER JOIN t2", "[(t1 NATURAL LEFT JOIN t2)]"},
        {"t1 NATURAL RIGHT JOIN t2 AS x", "[(t1 NATURAL RIGHT JOIN t2 AS x)]"},
        {"t1 AS a JOIN t2 AS b ON a.x = b.x, t3", "[(t1 AS a JOIN t2 AS b ON equals(a.x, b.x)), t3]"},
        {"(t1 JOIN t2 ON x)", "[([(t1 JOIN t2 ON x)])]"},
        {"t1 JOIN (t2, t3) ON x", "[(t1 JOIN ([t2, t3]) ON x)]"},
        {"{ OJ t1 LEFT JOIN t2 ON x }", "[(t1 LEFT JOIN t2 ON x)]"},
        {"t1 JOIN", "[t1] | JOIN"},
        {"t1 JOIN t2 USING x", "[t1] | JOIN t2 USING x"},
        {"t1 JOIN t2 ON", "[t1] | JOIN t2 ON"},
        {"t1 NATURAL", "[t1] | NATURAL"},
        {"(t1 JOIN t2 ON x", "[] | (t1 JOIN t2 ON x"},
    };
    expectPrinted(printReferences, cases);
}

/// Deep nesting ends in a clean error or a tree; the stack is never exhausted.
TEST(TableReferences, DeepNestingIsBounded)
{
    // A left-nested join chain of this length must parse whole, while parentheses nested this deep
    // must be refused with the depth error.
    const size_t depth = 10000;

    std::string chain = "t0";
    for (size_t i = 1; i <= depth; ++i)
        chain += " JOIN t" + std::to_string(i) + " ON a";
    ASTPtr node;
    ParserTableReferencesQuery chain_rule;
    EXPECT_TRUE(parsesWhole(chain_rule, chain, &node));

    // The three inputs put a table, a join, or nothing inside 10000 opening parentheses. The last
    // input is unbalanced, yet it must still end in the depth error.
    for (const std::string & text :
         {std::string(depth, '(') + "t" + std::string(depth, ')'),
          std::string(depth, '(') + "t1 JOIN t2 ON x" + std::string(depth, ')'), std::string(depth, '(')})
    {
        ParserTableReferencesQuery rule;
        // internalErrorOf gives the message of the thrown error, if there is one. value_or("")
        // turns a parse that throws nothing into a failed comparison.
        EXPECT_EQ(test_support::internalErrorOf([&] { parseWithRule(rule, text); }).value_or(""),
                  "Query is nested too deeply");
    }
}

TEST(TableReferences, CloneCopiesEveryChild)
{
    ASTPtr node;
    ParserTableReferencesQuery rule;
    // The left side of the outer join is a parenthesized list that holds a join and a table with a
    // partition, an alias and a hint, so the clone has several node kinds to copy.
    ASSERT_TRUE(
        parsesWhole(rule, "(t2 NATURAL JOIN t3, t1 PARTITION (p) AS a FORCE KEY FOR JOIN k t4) JOIN t5 ON x", &node));
    auto copy = node->clone();
    // Equal prints show that the copy has the same content. The pointer checks below show that its
    // children are new objects, not shared ones.
    EXPECT_EQ(printTree(copy), printTree(node));

    const auto & original = node->Cast<ASTExpressionList>()._children.at(0)->Cast<ASTTableReference>();
    const auto & cloned = copy->Cast<ASTExpressionList>()._children.at(0)->Cast<ASTTableReference>();
    const auto & join_a = original._joined_table->Cast<ASTJoinedTable>();
    const auto & join_b = cloned._joined_table->Cast<ASTJoinedTable>();
    EXPECT_NE(join_a._left_reference, join_b._left_reference);
    EXPECT_NE(join_a._on_expr, join_b._on_expr);
    const auto & factor_a = join_a._left_reference->Cast<ASTTableReference>()._table_factor->Cast<ASTTableFactor>();
    const auto & factor_b = join_b._left_reference->Cast<ASTTableReference>()._table_factor->Cast<ASTTableFactor>();
    // The parenthesized factor must carry both a references list and a table identifier, and each
    // must be a separate copy.
    ASSERT_TRUE(factor_b._references && factor_b._table_ident);
    EXPECT_NE(factor_a._references, factor_b._references);
    EXPECT_NE(factor_a._table_ident, factor_b._table_ident);
}

}
