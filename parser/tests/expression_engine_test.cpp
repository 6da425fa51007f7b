/*
 * Tests the expression parser on operator priority and associativity, chains of AND, OR and ||
 * that are flattened into one call, rewrites such as BETWEEN and DATE literals, operand forms, and
 * lambdas. Each case parses the input and compares the printed tree, where "<stopped at: ...>"
 * shows the unread rest and "<failed>" a mismatch. Other tests check the expected-word list of a
 * syntax error, depth limits on deep nesting, and long flat chains. The last two check that clones
 * share no node, except the qualifier expression of an asterisk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/exception.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::expectTrees;
using testing::parseTree;

TEST(ExpressionEngine, PrioritiesAndAssociativity)
{
    ParserExpression parser;
    // Comparisons associate to the left at one level ("a < b = c"). NOT binds looser than "=",
    // even around a bracketed operand. The escaped byte sequence is read as the same operator as
    // "-".
    expectTrees(parser,
                {
                    {"a + b * c", "plus(a, multiply(b, c))"},
                    {"a - b - c", "minus(minus(a, b), c)"},
                    {"a / b * c", "multiply(divide(a, b), c)"},
                    {"a % b DIV c mod d", "modulo(intDiv(modulo(a, b), c), d)"},
                    {"a \xE2\x88\x92 b", "minus(a, b)"},
                    {"-a * b", "multiply(negate(a), b)"},
                    {"a = b + 1", "equals(a, plus(b, 1))"},
                    {"a < b = c", "equals(less(a, b), c)"},
                    {"a || b + c", "concat(a, plus(b, c))"},
                    {"NOT a = b", "not(equals(a, b))"},
                    {"NOT a AND b", "and(not(a), b)"},
                    {"NOT (a) = b", "not(equals(a, b))"},
                    {"a AND b OR c AND d", "or(and(a, b), and(c, d))"},
                    {"a OR b AND c", "or(a, and(b, c))"},
                });
}

TEST(ExpressionEngine, MergeableChainsAreFlattened)
{
    ParserExpression parser;
    // Only runs of the same operator are merged into one call. When AND and OR are mixed, each
    // level stays a separate node.
    expectTrees(parser,
                {
                    {"a AND b AND c", "and(a, b, c)"},
                    {"a OR b OR c OR d", "or(a, b, c, d)"},
                    {"a AND b = c AND d", "and(a, equals(b, c), d)"},
                    {"a || b || c", "concat(a, b, c)"},
                    {"a AND b OR c", "or(and(a, b), c)"},
                });
}

TEST(ExpressionEngine, UnaryOperators)
{
    ParserExpression parser;
    // Unary plus leaves no node, while each unary minus or NOT adds a negate or not call.
    expectTrees(parser,
                {
                    {"-1", "negate(1)"},
                    {"- - 1", "negate(negate(1))"},
                    {"\xE2\x88\x92 1", "negate(1)"},
                    {"+1", "1"},
                    {"+ + a", "a"},
                    {"NOT NOT a", "not(not(a))"},
                });
}

TEST(ExpressionEngine, WordOperatorsIgnoreCase)
{
    ParserExpression parser;
    // Word operators match in any letter case. Both "<>" and "!=" map to notEquals, and "==" maps
    // to equals.
    expectTrees(parser,
                {
                    {"a NOT LIKE b", "notLike(a, b)"},
                    {"a like 'x%'", "like(a, 'x%')"},
                    {"a ILIKE b", "ilike(a, b)"},
                    {"a not ilike b", "notILike(a, b)"},
                    {"a REGEXP '^x'", "match(a, '^x')"},
                    {"a mod b", "modulo(a, b)"},
                    {"a div b", "intDiv(a, b)"},
                    {"a <> b", "notEquals(a, b)"},
                    {"a != b", "notEquals(a, b)"},
                    {"a == b", "equals(a, b)"},
                    {"a >= b", "greaterOrEquals(a, b)"},
                    {"a <= b", "lessOrEquals(a, b)"},
                });
}

TEST(ExpressionEngine, NullTestsAndDistinctness)
{
    ParserExpression parser;
    // IS NULL binds tighter than AND, and "<=>" is another spelling of IS NOT DISTINCT FROM.
    expectTrees(parser,
                {
                    {"a IS NULL", "isNull(a)"},
                    {"a + 1 IS NOT NULL", "isNotNull(plus(a, 1))"},
                    {"a IS NULL AND b", "and(isNull(a), b)"},
                    {"a IS NOT DISTINCT FROM b", "isNotDistinctFrom(a, b)"},
                    {"a <=> b", "isNotDistinctFrom(a, b)"},
                });
}

TEST(ExpressionEngine, Between)
{
    ParserExpression parser;
    // BETWEEN becomes an and of two comparisons, and NOT BETWEEN becomes an or. The first AND
    // after BETWEEN belongs to it, so a later AND builds a new and around the result instead of
    // being merged into it. Without the AND part, BETWEEN fails.
    expectTrees(
        parser,
        {
            {"x BETWEEN 1 AND 2", "and(greaterOrEquals(x, 1), lessOrEquals(x, 2))"},
            {"x NOT BETWEEN 1 AND 2", "or(less(x, 1), greater(x, 2))"},
            {"x BETWEEN 1 AND 2 AND y", "and(and(greaterOrEquals(x, 1), lessOrEquals(x, 2)), y)"},
            {"x BETWEEN a + 1 AND b", "and(greaterOrEquals(x, plus(a, 1)), lessOrEquals(x, b))"},
            {"y AND x BETWEEN 1 AND 2", "and(y, and(greaterOrEquals(x, 1), lessOrEquals(x, 2)))"},
            {"x BETWEEN 1 AND 2 OR y", "or(and(greaterOrEquals(x, 1), lessOrEquals(x, 2)), y)"},
            {"(x BETWEEN 1 AND 2) AND (z BETWEEN 3 AND 4)",
             "and(and(greaterOrEquals(x, 1), lessOrEquals(x, 2)), and(greaterOrEquals(z, 3), lessOrEquals(z, 4)))"},
            {"x BETWEEN 1", "<failed>"},
        });
}

TEST(ExpressionEngine, BetweenSharesItsFirstOperand)
{
    ParserExpression parser;
    // The rewrite for BETWEEN uses x in both comparisons, and this test requires that one node be
    // shared between them, not copied.
    auto out = testing::runRule(parser, "x BETWEEN 1 AND 2");
    ASSERT_TRUE(out.consumed_all);
    const auto & outer = testing::functionArguments(out.node);
    ASSERT_EQ(outer.size(), 2u);
    // Compares raw pointers: the first argument of each inner comparison must be the same object.
    EXPECT_EQ(testing::functionArguments(outer[0])[0].get(), testing::functionArguments(outer[1])[0].get());
}

TEST(ExpressionEngine, Conditional)
{
    ParserExpression parser;
    // The branches take arithmetic but not OR, so "b OR d" after the colon fails the whole
    // expression. A missing ":" also fails.
    expectTrees(parser,
                {
                    {"c ? a : b", "if(c, a, b)"},
                    {"c ? a + 1 : b * 2", "if(c, plus(a, 1), multiply(b, 2))"},
                    {"c ? a : b OR d", "<failed>"},
                    {"c ? a", "<failed>"},
                });
}

TEST(ExpressionEngine, InAndQuantifiers)
{
    ParserExpression parser;
    // A bracketed list of constants stays a literal "(1, 2)", while a list with identifiers
    // becomes a tuple call. "IN PARTITION" is not read as IN.
    expectTrees(parser,
                {
                    {"x IN (1, 2)", "in(x, (1, 2))"},
                    {"x NOT IN (a, b)", "notIn(x, tuple(a, b))"},
                    {"x GLOBAL IN t", "globalIn(x, t)"},
                    {"x GLOBAL NOT IN t", "globalNotIn(x, t)"},
                    {"x IN PARTITION p", "x <stopped at: IN PARTITION p>"},
                });
}

TEST(ExpressionEngine, ArraysTuplesAndElements)
{
    ParserExpression parser;
    // As with tuples, a list of constants stays a literal, while any identifier gives an array
    // call. A single bracketed operand is unwrapped, a trailing comma makes a one-element tuple,
    // and a subscript takes exactly one index.
    expectTrees(parser,
                {
                    {"a[1]", "arrayElement(a, 1)"},
                    {"a[1][b + 1]", "arrayElement(arrayElement(a, 1), plus(b, 1))"},
                    {"a[1, 2]", "<failed>"},
                    {"[1, a]", "array(1, a)"},
                    {"[]", "array()"},
                    {"[1, 2]", "[1, 2]"},
                    {"(a)", "a"},
                    {"((a))", "a"},
                    {"(a, b)", "tuple(a, b)"},
                    {"(a,)", "tuple(a)"},
                    {"()", "tuple()"},
                    {"(1, 'a')", "(1, 'a')"},
                    {"tuple(a, b)", "tuple(a, b)"},
                    {"tuple()", "tuple()"},
                    {"(a, b).1", "tupleElement(tuple(a, b), 1)"},
                    {"(a).b", "tupleElement(a, b)"},
                });
}

TEST(ExpressionEngine, Casts)
{
    ParserExpression parser;
    // The "::" cast keeps only the type name and drops "(10)". DATE and TIMESTAMP act as keywords
    // only when a string follows; otherwise they are identifiers.
    expectTrees(parser,
                {
                    {"x :: INT", "CAST(x, INT)"},
                    {"x::VARCHAR(10) + 1", "plus(CAST(x, VARCHAR), 1)"},
                    {"x ::", "<failed>"},
                    {"DATE '2020-01-01'", "toDate('2020-01-01')"},
                    {"TIMESTAMP '2020-01-01 10:00:00'", "toDateTime('2020-01-01 10:00:00')"},
                    {"date", "date"},
                    {"date + 1", "plus(date, 1)"},
                    {"timestamp", "timestamp"},
                });
}

TEST(ExpressionEngine, Lambdas)
{
    ParserExpression parser;
    // Inside a call, the arguments before an arrow become its parameters: "f(a, x -> x)" has a and
    // x as parameters. Only names can stand before the arrow, so an expression or a call fails
    // there.
    expectTrees(parser,
                {
                    {"x -> x + 1", "lambda(tuple(x), plus(x, 1))"},
                    {"(x, y) -> x + y", "lambda(tuple(x, y), plus(x, y))"},
                    {"(x) -> x", "lambda(tuple(x), x)"},
                    {"f(a, x -> x)", "f(lambda(tuple(a, x), x))"},
                    {"arrayMap(x -> x * 2, arr)", "arrayMap(lambda(tuple(x), multiply(x, 2)), arr)"},
                    {"x + 1 -> x", "<failed>"},
                    {"tuple(x) -> x", "<failed>"},
                    {"f(x) -> x", "<failed>"},
                });
}

TEST(ExpressionEngine, OperandForms)
{
    ParserExpression parser;
    // A system variable becomes a globalVariable call with an alias kept on it. Doubled quotes in
    // a string literal print as one escaped quote.
    expectTrees(parser,
                {
                    {"a.b.c", "a.b.c"},
                    {"*", "*"},
                    {"t.*", "t.*"},
                    {"NULL", "NULL"},
                    {"true", "true"},
                    {"'it''s'", "'it\'s'"},
                    {"1.5", "1.5"},
                    {"@@version", "globalVariable('version') AS @@version"},
                    {"{p:INT}", "{p:INT}"},
                    {"{p:Identifier}.c", "{{p:Identifier}}"},
                    {"count(*)", "count(*)"},
                    {"COLUMNS('^a')", "COLUMNS('^a')"},
                });
}

TEST(ExpressionEngine, WhereTheExpressionStops)
{
    ParserExpression parser;
    // The parser stops before a word it cannot continue with, and that word and the rest are left
    // unread. An operator with no right operand, empty input, and a lone ")" fail outright.
    expectTrees(parser,
                {
                    {"a + b FROM t", "plus(a, b) <stopped at: FROM t>"},
                    {"a +", "<failed>"},
                    {"a b", "a <stopped at: b>"},
                    {"a, b", "a <stopped at: , b>"},
                    {"f(a) AS x", "f(a) <stopped at: AS x>"},
                    {"", "<failed>"},
                    {")", "<failed>"},
                });
}

TEST(ExpressionEngine, SyntaxErrorListsWordOperatorsInTableOrder)
{
    ParserExpression parser;
    // The rule matches "a", then records what it expected at "b". That list is filtered to word
    // operators only, whose order must follow the operator table.
    auto out = testing::runRule(parser, "a b");
    ASSERT_TRUE(out.matched);
    EXPECT_EQ(out.expected_at, "b");
    const std::vector<std::string> words = {"OR",
                                            "AND",
                                            "IS NOT DISTINCT FROM",
                                            "IS NULL",
                                            "IS NOT NULL",
                                            "BETWEEN",
                                            "NOT BETWEEN",
                                            "LIKE",
                                            "ILIKE",
                                            "NOT LIKE",
                                            "NOT ILIKE",
                                            "REGEXP",
                                            "IN",
                                            "NOT IN",
                                            "GLOBAL IN",
                                            "GLOBAL NOT IN",
                                            "MOD",
                                            "DIV"};
    std::vector<std::string> listed;
    // Other expected variants, such as symbols, are skipped, so only the order of the word
    // operators is checked.
    for (const auto & variant : out.expected)
        if (std::find(words.begin(), words.end(), variant) != words.end())
            listed.push_back(variant);
    EXPECT_EQ(listed, words);
}

TEST(ExpressionEngine, AliasesInsideBracketsAndCalls)
{
    ParserExpression parser;
    expectTrees(parser,
                {
                    {"(a AS b)", "a AS b"},
                    {"(a AS b) + 1", "plus(a AS b, 1)"},
                    {"(f(x) AS y, 2 AS two)", "tuple(f(x) AS y, 2 AS two)"},
                    {"f(x AS y)", "f(x AS y)"},
                    {"f((SELECT 1) AS s)", "f(({SELECT [1]}) AS s)"},
                    {"(a AS b AS c)", "<failed>"},
                    {"(a b)", "<failed>"},
                    {"(* AS x)", "<failed>"},
                });
}

TEST(ExpressionEngine, TrailingCommas)
{
    // The variable name marks the third argument as the one that allows a trailing comma. The case
    // "a, from FROM t" shows that "from" is read as a name after a comma, but FROM followed by
    // more text ends the list.
    ParserExpressionList with_trailing(false, false, true);
    expectTrees(with_trailing,
                {
                    {"a, b,", "[a, b]"},
                    {"a, b, ;", "[a, b] <stopped at: ;>"},
                    {"a, b, FROM t", "[a, b] <stopped at: FROM t>"},
                    {"a, from FROM t", "[a, from] <stopped at: FROM t>"},
                    {"a, from, b", "[a, from, b]"},
                    {"a, from + 1", "[a, plus(from, 1)]"},
                });
    // Without a trailing comma allowed, the comma is left unread, and a FROM after a comma is
    // taken as an identifier.
    ParserExpressionList without(false, false, false);
    expectTrees(without,
                {
                    {"a, b,", "[a, b] <stopped at: ,>"},
                    {"a, b, FROM t", "[a, b, FROM] <stopped at: t>"},
                });
}

TEST(ExpressionEngine, NestedBracketsFailWithTheDepthError)
{
    constexpr size_t depth = 100000;
    // Four nesting shapes are tried, 100000 levels deep each: brackets, brackets with unary minus,
    // calls, and arrays. Each shape must reach the depth limit.
    const std::vector<std::string> inputs = {
        std::string(depth, '(') + "a" + std::string(depth, ')'),
        testing::repeat("(-", depth) + "a" + std::string(depth, ')'),
        testing::repeat("f(", depth) + "a" + std::string(depth, ')'),
        std::string(depth, '[') + "a" + std::string(depth, ']'),
    };
    for (const auto & input : inputs)
    {
        ParserExpression parser;
        try
        {
            // The limit passed here is 1000, so each input must throw InternalException long
            // before reaching its full depth.
            parseTree(parser, input, 1000);
            // Reached only if the parse returned without throwing; printing only the first 10
            // characters keeps the failure message short.
            ADD_FAILURE() << "no depth error for " << input.substr(0, 10);
        }
        catch (const InternalException & e)
        {
            EXPECT_NE(std::string(e.what()).find("Maximum parse depth (1000) exceeded"), std::string::npos) << e.what();
        }
    }
}

TEST(ExpressionEngine, LongFlatChainsParse)
{
    ParserExpression parser;
    // 20001 terms joined by one operator. The flat chain must parse in full without hitting the
    // depth error.
    const std::string input = "a" + testing::repeat(" + a", 20000);
    auto out = testing::runRule(parser, input);
    ASSERT_TRUE(out.consumed_all);
    testing::releaseDeepTree(std::move(out.node));
}

TEST(ExpressionEngine, CloneSharesNoNode)
{
    // The inputs mix calls, arrays, tuples, CASE, aggregate parameters with FILTER, aliases, CAST,
    // lambdas, and query parameters, so many node kinds get cloned.
    const char * inputs[] = {
        "a + b * f(x, [1, 2], (c, d)) AND x BETWEEN 1 AND 2",
        "CASE WHEN a THEN 1 ELSE g(DISTINCT b) END",
        "quantile(0.5)(x) FILTER(WHERE y > 1)",
        "(a AS b) || CAST(c AS INT)",
        "x -> x + 1",
        "{p:Identifier}.c",
    };
    for (const char * input : inputs)
    {
        ParserExpression parser;
        auto out = testing::runRule(parser, input);
        ASSERT_TRUE(out.consumed_all) << input;
        ASTPtr copy = out.node->clone();
        EXPECT_EQ(testing::printTree(copy), testing::printTree(out.node)) << input;

        std::set<const IAST *> source_nodes;
        testing::collectNodes(out.node, source_nodes);
        std::set<const IAST *> copy_nodes;
        testing::collectNodes(copy, copy_nodes);
        // No pointer collected from the copy may appear among the source's nodes.
        for (const IAST * node : copy_nodes)
            EXPECT_EQ(source_nodes.count(node), 0u) << input;

        /// Changing the copy leaves the source as it was.
        const std::string before = testing::printTree(out.node);
        // Only a function node has an argument list to change. For other kinds the copy is left as
        // it is, and the check below still holds.
        if (copy->_kind == T_Function)
            testing::functionArgumentList(copy).push_back(std::make_shared<ASTIdentifier>("extra"));
        EXPECT_EQ(testing::printTree(out.node), before) << input;
    }
}

TEST(ExpressionEngine, CloneOfAnAsteriskSharesItsQualifierExpression)
{
    ParserExpression parser;
    auto out = testing::runRule(parser, "f(x).*");
    ASSERT_TRUE(out.consumed_all);
    ASSERT_EQ(out.node->_kind, T_Asterisk);
    ASTPtr copy = out.node->clone();
    EXPECT_NE(copy.get(), out.node.get());
    // Asterisk nodes are the exception: the clone is a new node, but its qualifier expression is
    // the same object as the source's.
    EXPECT_EQ(testing::asteriskExpression(copy).get(), testing::asteriskExpression(out.node).get());
}

}
}
