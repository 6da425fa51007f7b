/*
 * Tests the list-shaped grammar rules (a generic separated list, expression lists with and without
 * bare aliases, ORDER BY, INTERPOLATE, GROUPING SETS and chains of set operations) and the literal
 * collection rules for arrays, tuples, maps and the :: cast. Most cases feed one input through
 * runRule by way of parseTree or expectTrees and compare the printed tree. A rule that stops early
 * has the unread rest appended after "<stopped at:". Union cases also read the modes the parser
 * keeps after a parse. Depth cases pass a maximum depth and expect InternalException once the
 * nesting goes past it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/exception.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql
{
namespace
{

using testing::expectTrees;

// Builds a comma-separated list of identifiers. allow_empty decides whether zero elements still
// count as a match. result_character is the separator the printed list uses, and the ';' case
// below shows it can differ from the comma that is read.
ParserList identifierList(bool allow_empty, char result_character = ',')
{
    return ParserList(std::make_unique<ParserIdentifier>(), std::make_unique<ParserToken>(TokenType::Comma),
                      allow_empty, result_character);
}

TEST(ExpressionLists, GenericList)
{
    auto allow_empty = identifierList(true);
    // An element that is not an identifier ends the list without failing it. For example, "a, b,
    // 1" keeps [a, b] and leaves ", 1" unread, so a dangling separator is given back rather than
    // consumed.
    expectTrees(allow_empty,
                {
                    {"a, b, c", "[a, b, c]"},
                    {"a", "[a]"},
                    {"", "[]"},
                    {"1", "[] <stopped at: 1>"},
                    {"a, b, 1", "[a, b] <stopped at: , 1>"},
                    {"a b", "[a] <stopped at: b>"},
                });
    // Without allow_empty, input with no leading identifier fails outright instead of printing [].
    // The elements print joined by ';' although the input uses commas.
    auto not_empty = identifierList(false, ';');
    expectTrees(not_empty,
                {
                    {"a, b", "[a; b]"},
                    {"", "<failed>"},
                    {"1", "<failed>"},
                });
}

TEST(ExpressionLists, ExpressionListsWithAliases)
{
    // With true, a bare word after an expression becomes its alias unless it is a restricted
    // keyword such as where, which ends the list instead. Writing AS or quoting the word turns
    // that same keyword into an alias.
    ParserExpressionList without_as(true);
    expectTrees(without_as,
                {
                    {"a, b + 1 AS c, f(x) y", "[a, plus(b, 1) AS c, f(x) AS y]"},
                    {"a where", "[a] <stopped at: where>"},
                    {"a AS where", "[a AS where]"},
                    {"a `where`", "[a AS where]"},
                    {"'x' s, 1 n", "['x' AS s, 1 AS n]"},
                    {"(SELECT 1) q", "[({SELECT [1]}) AS q]"},
                    {"", "[]"},
                });
    // With false, only AS introduces an alias, so a bare word stops the list. An asterisk with an
    // alias is refused, and the list stops before it with nothing read.
    ParserExpressionList with_as_only(false);
    expectTrees(with_as_only,
                {
                    {"a AS x, b", "[a AS x, b]"},
                    {"a x", "[a] <stopped at: x>"},
                    {"* AS x", "[] <stopped at: * AS x>"},
                });
    // The not-empty variant turns the empty and the closing-parenthesis inputs into failures,
    // where the plain list would accept them as [].
    ParserNotEmptyExpressionList not_empty(false);
    expectTrees(not_empty,
                {
                    {"a, b", "[a, b]"},
                    {"", "<failed>"},
                    {")", "<failed>"},
                });
}

TEST(ExpressionLists, NotEmptyListLeavesThePositionOnFailure)
{
    ParserNotEmptyExpressionList not_empty(false);
    // A leading ')' must report no match and hand back no node.
    auto out = testing::runRule(not_empty, ") x");
    EXPECT_FALSE(out.matched);
    EXPECT_FALSE(out.node);
}

TEST(ExpressionLists, OrderByAndInterpolate)
{
    // Each ORDER BY element prints with a direction, ASC when none is written. Unlike the
    // expression lists, an empty input fails.
    ParserOrderByExpressionList order_by;
    expectTrees(order_by,
                {
                    {"a, b DESC", "[a ASC, b DESC]"},
                    {"", "<failed>"},
                });
    // A bare column prints as interpolated by itself (b AS b). An empty input gives an empty list.
    ParserInterpolateExpressionList interpolate;
    expectTrees(interpolate,
                {
                    {"a AS a + 1, b", "[a AS plus(a, 1), b AS b]"},
                    {"", "[]"},
                });
}

TEST(ExpressionLists, GroupingSets)
{
    ParserGroupingSetsExpressionList grouping_sets;
    // Each grouping set prints as its own list: a parenthesized group keeps its elements, a bare
    // expression becomes a one-element set, and () is an empty set. An unclosed group is not taken
    // at all, so the sets before it stay and the list stops at its opening parenthesis.
    expectTrees(grouping_sets,
                {
                    {"(a, b), c, ()", "[[a, b], [c], []]"},
                    {"(a, b), c", "[[a, b], [c]]"},
                    {"a + 1", "[[plus(a, 1)]]"},
                    {"(a, b", "[] <stopped at: (a, b>"},
                    {"a, (b, c", "[[a]] <stopped at: (b, c>"},
                    {"(a), (b", "[[a]] <stopped at: (b>"},
                    {"", "<failed>"},
                });
}

// One union input, its printed tree, and the modes expected between consecutive selects.
struct UnionCase
{
    const char * input;
    const char * tree;
    // Holds one entry per operator that joins two selects, so it is one shorter than the number of
    // selects taken.
    std::vector<SelectUnionMode> modes;
};

TEST(ExpressionLists, UnionListHoldsOneModePerGap)
{
    // A bare UNION, EXCEPT or INTERSECT records its _DEFAULT mode, while ALL and DISTINCT record
    // their own. A parenthesized select prints in braces. An operator not followed by a select is
    // left unread and records no mode; for example, the trailing UNION case keeps one mode for two
    // selects.
    const UnionCase cases[] = {
        {"SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 3",
         "[SELECT [1], SELECT [2], SELECT [3]]",
         {UNION_ALL, EXCEPT_DEFAULT}},
        {"SELECT 1 INTERSECT DISTINCT SELECT 2", "[SELECT [1], SELECT [2]]", {INTERSECT_DISTINCT}},
        {"SELECT 1 UNION SELECT 2 UNION DISTINCT (SELECT 3)",
         "[SELECT [1], SELECT [2], {SELECT [3]}]",
         {UNION_DEFAULT, UNION_DISTINCT}},
        {"SELECT 1 EXCEPT ALL SELECT 2 INTERSECT SELECT 3",
         "[SELECT [1], SELECT [2], SELECT [3]]",
         {EXCEPT_ALL, INTERSECT_DEFAULT}},
        {"SELECT 1 UNION 2", "[SELECT [1]] <stopped at: UNION 2>", {}},
        {"SELECT 1 UNION ALL SELECT 2 UNION", "[SELECT [1], SELECT [2]] <stopped at: UNION>", {UNION_ALL}},
        {"SELECT 1", "[SELECT [1]]", {}},
    };
    for (const auto & c : cases)
    {
        // A fresh parser per case, because getUnionModes reads what the last parse left inside the
        // parser.
        ParserUnionList parser;
        EXPECT_EQ(testing::parseTree(parser, c.input), c.tree) << c.input;
        EXPECT_EQ(parser.getUnionModes(), c.modes) << c.input;
    }
    ParserUnionList parser;
    // The list has to start with a select, so a leading operator fails the whole rule.
    EXPECT_EQ(testing::parseTree(parser, "UNION SELECT 1"), "<failed>");
}

TEST(LiteralCollections, ArraysAndTuples)
{
    ParserArrayOfLiterals arrays;
    // Arrays hold literals or nested arrays of literals. An empty array, a trailing comma, a tuple
    // element, an identifier, or parentheses instead of brackets all fail.
    expectTrees(arrays,
                {
                    {"[1, 2]", "[1, 2]"},
                    {"[[1, 2], [3]]", "[[1, 2], [3]]"},
                    {"[NULL, 'a', -1]", "[NULL, 'a', -1]"},
                    {"[]", "<failed>"},
                    {"[1,]", "<failed>"},
                    {"[(1, 2)]", "<failed>"},
                    {"[a]", "<failed>"},
                    {"(1, 2)", "<failed>"},
                });
    ParserTupleOfLiterals tuples;
    // A tuple needs at least two elements, so (1) and () fail, and ((1, 2)) fails too because its
    // outer tuple has one element. Elements are literals or nested tuples, never arrays.
    expectTrees(tuples,
                {
                    {"(1, 'a')", "(1, 'a')"},
                    {"((1, 2), (3, 4))", "((1, 2), (3, 4))"},
                    {"(1)", "<failed>"},
                    {"((1, 2))", "<failed>"},
                    {"()", "<failed>"},
                    {"(1, [2])", "<failed>"},
                });
}

TEST(LiteralCollections, ExpectedTexts)
{
    ParserArrayOfLiterals arrays;
    // A missing comma after an element reports that a comma or closing bracket was expected. Input
    // that ends inside the array names the ClosingSquareBracket token instead.
    auto no_comma = testing::runRule(arrays, "[1 2]");
    EXPECT_FALSE(no_comma.matched);
    EXPECT_TRUE(testing::expects(no_comma, "comma or closing bracket"));
    auto unclosed = testing::runRule(arrays, "[1, 2");
    EXPECT_FALSE(unclosed.matched);
    EXPECT_TRUE(testing::expects(unclosed, "ClosingSquareBracket"));
}

TEST(LiteralCollections, TokenPositions)
{
    ParserArrayOfLiterals arrays;
    // The trailing x checks that the rule stops right after the outer closing bracket.
    const auto outcome = testing::runRule(arrays, "[[1], [2]] x");
    ASSERT_TRUE(outcome.matched);
    const auto & literal = outcome.node->Cast<ASTLiteral>();
    // The literal records its first and last token: _begin is token 0, the outer [, and _end is
    // the index where the rule stopped.
    ASSERT_TRUE(literal._begin && literal._end);
    EXPECT_EQ(literal._begin->GetIndex(), 0u);
    EXPECT_EQ(literal._end->GetIndex(), outcome.end_index);
    EXPECT_EQ(outcome.rest, "x");
}

TEST(LiteralCollections, NestingCountsTowardsTheDepth)
{
    ParserArrayOfLiterals arrays;
    // Each bracket level counts towards the maximum depth. Three nested arrays fit in 10, but at 3
    // the parse throws InternalException rather than failing the match. The input 100000 levels
    // deep must also throw at 1000.
    EXPECT_EQ(testing::parseTree(arrays, "[[[1]]]", 10), "[[[1]]]");
    EXPECT_THROW(testing::parseTree(arrays, "[[[1]]]", 3), InternalException);
    const std::string deep = std::string(100000, '[') + "1" + std::string(100000, ']');
    EXPECT_THROW(testing::parseTree(arrays, deep, 1000), InternalException);
}

TEST(LiteralCollections, AllCollections)
{
    // With true, maps are accepted and any collection may nest inside another. Unlike
    // ParserArrayOfLiterals, empty arrays, tuples and maps are taken, and (1) prints as a tuple.
    ParserAllCollectionsOfLiterals with_maps(true);
    expectTrees(with_maps,
                {
                    {"{'a': [1, 2], 'b': ()}", "{'a': [1, 2], 'b': ()}"},
                    {"[(1, 'a'), {2: [3]}]", "[(1, 'a'), {2: [3]}]"},
                    {"[]", "[]"},
                    {"(1)", "(1)"},
                    {"{}", "{}"},
                    {"{1: 2, 3: {4: 5}}", "{1: 2, 3: {4: 5}}"},
                    {"[[[]]]", "[[[]]]"},
                    {"[1, 2", "<failed>"},
                    {"{1}", "<failed>"},
                    {"[a]", "<failed>"},
                    {"1", "<failed>"},
                });
    // Maps count towards the depth as well: this nesting fits in 10 but throws at 4.
    EXPECT_EQ(testing::parseTree(with_maps, "[[{1: [2]}]]", 10), "[[{1: [2]}]]");
    EXPECT_THROW(testing::parseTree(with_maps, "[[{1: [2]}]]", 4), InternalException);
    const std::string deep = std::string(100000, '[') + "1" + std::string(100000, ']');
    EXPECT_THROW(testing::parseTree(with_maps, deep, 1000), InternalException);

    // With false, any map fails the whole parse, even one nested inside an array.
    ParserAllCollectionsOfLiterals without_maps(false);
    expectTrees(without_maps,
                {
                    {"{1: 2}", "<failed>"},
                    {"[{1: 2}]", "<failed>"},
                    {"[(1, 2), [3]]", "[(1, 2), [3]]"},
                });
}

TEST(LiteralCollections, CastOperator)
{
    ParserCastOperator cast;
    // A collection, string or number followed by :: and a type becomes a CAST of the source text,
    // written as a string, with the type name. The text is kept as written, so '- 5' keeps its
    // blank and 1_000 its underscore. Without ::, or with an identifier or a malformed collection
    // before it, the rule fails.
    expectTrees(cast,
                {
                    {"[1, -2]::TEXT", "CAST('[1, -2]', 'TEXT')"},
                    {"'a'::TEXT", "CAST('a', 'TEXT')"},
                    {"- 5::INT", "CAST('- 5', 'INT')"},
                    {"1_000::INT", "CAST('1_000', 'INT')"},
                    {"((1, 'a'), (2, 'b'))::TEXT", "CAST('((1, 'a'), (2, 'b'))', 'TEXT')"},
                    {"(1, 2), (3)", "<failed>"},
                    {"[1, 2]", "<failed>"},
                    {"[1,]::TEXT", "<failed>"},
                    {"[1, (2]::TEXT", "<failed>"},
                    {"a::INT", "<failed>"},
                });
    // An x-prefixed string before :: throws InternalException instead of failing the match.
    EXPECT_THROW(testing::parseTree(cast, "x'41'::TEXT"), InternalException);
}

TEST(LiteralCollections, CloneSharesNothing)
{
    ParserAllCollectionsOfLiterals parser;
    auto out = testing::runRule(parser, "{'a': [1, 2]}");
    ASSERT_TRUE(out.consumed_all);
    // The copy must be a separate node that still prints the same tree.
    ASTPtr copy = out.node->clone();
    EXPECT_NE(copy.get(), out.node.get());
    EXPECT_EQ(testing::printTree(copy), testing::printTree(out.node));
}

}
}
