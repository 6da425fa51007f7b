/*
 * Drives the parsers for clause-level elements on small texts: ORDER BY elements, INTERPOLATE
 * elements, window definitions and named window lists, the FILTER clause, window references, and
 * assignments with their item values. checkPrinted takes pairs of input and expected output.
 * "<failed>" means the rule did not match, and "<stopped at: ...>" means it matched but left the
 * quoted text unread. The FILTER and window-reference parsers change a node passed in instead of
 * producing one, so those tests build Tokens and a Pos by hand and check both the node and the
 * position. The clone tests mutate every child of a parsed node after copying it, to prove the
 * copy shares no child.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/exception.h"
#include "parser/ast_assign_value.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_order_by_element.h"
#include "parser/ast_window_definition.h"
#include "parser/expression_element_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::checkPrinted;
using testing::printTree;
using testing::runRule;

// Direction defaults to ASC and is accepted in any case as ASC, ASCENDING, DESC or DESCENDING.
// NULLS needs FIRST or LAST, COLLATE needs a string literal, and FROM after WITH FILL needs an
// expression. An alias needs AS, so "x y" matches x and stops at y.
TEST(OrderByElementTest, DirectionNullsCollationAndFill)
{
    ParserOrderByElement element;
    checkPrinted(element,
                 {
                     {"x", "x ASC"},
                     {"x ASC", "x ASC"},
                     {"x ascending", "x ASC"},
                     {"x DESC", "x DESC"},
                     {"x Descending", "x DESC"},
                     {"x DESC NULLS FIRST", "x DESC NULLS FIRST"},
                     {"x NULLS LAST", "x ASC NULLS LAST"},
                     {"x NULLS", "<failed>"},
                     {"x NULLS MIDDLE", "<failed>"},
                     {"x COLLATE 'utf8_bin'", "x ASC COLLATE 'utf8_bin'"},
                     {"x COLLATE utf8_bin", "<failed>"},
                     {"x WITH FILL", "x ASC WITH FILL"},
                     {"x WITH FILL FROM 1 TO 10 STEP 2", "x ASC WITH FILL FROM 1 TO 10 STEP 2"},
                     {"x DESC WITH FILL STEP 2", "x DESC WITH FILL STEP 2"},
                     {"x WITH FILL TO 5", "x ASC WITH FILL TO 5"},
                     {"x WITH FILL FROM", "<failed>"},
                     {"x AS y DESC", "x AS y DESC"},
                     {"x y", "<stopped at: y>"},
                     {"a + 1 DESC NULLS LAST COLLATE 'c'", "plus(a, 1) DESC NULLS LAST COLLATE 'c'"},
                 });
}

TEST(OrderByElementTest, NullsDirectionNumbers)
{
    struct Case
    {
        const char * input;
        int direction;
        int nulls_direction;
        bool explicit_nulls;
    };
    // Direction is 1 for ascending and -1 for descending. Without NULLS, the nulls direction
    // equals the direction. NULLS LAST also gives the direction, while NULLS FIRST gives its
    // negation; for example DESC NULLS FIRST gives -1 and 1.
    const Case cases[] = {
        {"x", 1, 1, false},
        {"x DESC", -1, -1, false},
        {"x DESC NULLS FIRST", -1, 1, true},
        {"x DESC NULLS LAST", -1, -1, true},
        {"x NULLS FIRST", 1, -1, true},
        {"x NULLS LAST", 1, 1, true},
    };
    ParserOrderByElement parser;
    for (const auto & c : cases)
    {
        auto outcome = runRule(parser, c.input);
        ASSERT_TRUE(outcome.consumed_all) << c.input;
        const auto & element = outcome.node->Cast<ASTOrderByElement>();
        EXPECT_EQ(element._direction, c.direction) << c.input;
        EXPECT_EQ(element._nulls_direction, c.nulls_direction) << c.input;
        EXPECT_EQ(element._nulls_direction_was_explicitly_specified, c.explicit_nulls) << c.input;
    }
}

// A bare column is printed as assigned to itself. The left side has to be an identifier, so "1"
// fails.
TEST(InterpolateElementTest, ColumnAndExpression)
{
    ParserInterpolateElement element;
    checkPrinted(element,
                 {
                     {"x", "x AS x"},
                     {"x AS x + 1", "x AS plus(x, 1)"},
                     {"x AS", "<failed>"},
                     {"1", "<failed>"},
                 });
}

// The outer parentheses are required. A parent window name is printed first even when written
// after PARTITION BY. A single bound widens to BETWEEN bound AND CURRENT ROW, and a number with no
// PRECEDING or FOLLOWING fails.
TEST(WindowDefinitionTest, PartsParentAndFrames)
{
    ParserWindowDefinition window;
    checkPrinted(window,
                 {
                     {"()", ""},
                     {"(PARTITION BY a, b ORDER BY c DESC)", "PARTITION BY [a, b] ORDER BY [c DESC]"},
                     {"(w2 ORDER BY a)", "w2 ORDER BY [a ASC]"},
                     {"(w2)", "w2"},
                     {"(PARTITION BY a w2)", "w2 PARTITION BY [a]"},
                     {"(ROWS UNBOUNDED PRECEDING)", "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW"},
                     {"(RANGE CURRENT ROW)", "RANGE BETWEEN CURRENT ROW AND CURRENT ROW"},
                     {"(ROWS BETWEEN 1 PRECEDING AND 2 FOLLOWING)", "ROWS BETWEEN 1 PRECEDING AND 2 FOLLOWING"},
                     {"(GROUPS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)",
                      "GROUPS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING"},
                     {"(ORDER BY a ROWS 3 PRECEDING)", "ORDER BY [a ASC] ROWS BETWEEN 3 PRECEDING AND CURRENT ROW"},
                     {"(ROWS 1)", "<failed>"},
                     {"(ROWS BETWEEN 1 PRECEDING 2 FOLLOWING)", "<failed>"},
                     {"(PARTITION BY)", "<failed>"},
                     {"(ORDER BY)", "<failed>"},
                     {"(", "<failed>"},
                     {"PARTITION BY a", "<failed>"},
                 });

    auto defaults = runRule(window, "()");
    ASSERT_TRUE(defaults.consumed_all);
    const auto & w = defaults.node->Cast<ASTWindowDefinition>();
    // An empty definition gets the default frame, RANGE from UNBOUNDED PRECEDING to CURRENT ROW,
    // marked as default and with no partition, order or offsets.
    EXPECT_TRUE(w._frame_is_default);
    EXPECT_EQ(w._frame_type, WindowFrame::FrameType::RANGE);
    EXPECT_EQ(w._frame_begin_type, WindowFrame::BoundaryType::Unbounded);
    EXPECT_TRUE(w._frame_begin_preceding);
    EXPECT_EQ(w._frame_end_type, WindowFrame::BoundaryType::Current);
    EXPECT_FALSE(w._frame_end_preceding);
    EXPECT_FALSE(w._partition_by || w._order_by || w._frame_begin_offset || w._frame_end_offset);
}

TEST(WindowDefinitionTest, ImpossibleFrameBoundsAreErrors)
{
    struct Case
    {
        const char * input;
        const char * message;
    };
    // These bounds make the parser throw an InternalException instead of just not matching.
    const Case cases[] = {
        {"(ROWS UNBOUNDED FOLLOWING)", "Frame start cannot be UNBOUNDED FOLLOWING"},
        {"(ROWS BETWEEN UNBOUNDED FOLLOWING AND CURRENT ROW)", "Frame start cannot be UNBOUNDED FOLLOWING"},
        {"(ROWS BETWEEN 1 PRECEDING AND UNBOUNDED PRECEDING)", "Frame end cannot be UNBOUNDED PRECEDING"},
    };
    for (const auto & c : cases)
    {
        // Each case gets a new parser; ADD_FAILURE records a missing throw and lets the loop go
        // on.
        ParserWindowDefinition window;
        try
        {
            runRule(window, c.input);
            ADD_FAILURE() << "no error for " << c.input;
        }
        catch (const InternalException & e)
        {
            EXPECT_EQ(e.raw_message, c.message) << c.input;
        }
    }
}

TEST(WindowListTest, NamedDefinitions)
{
    // AS and a parenthesised definition are required for each name, and a trailing comma or a
    // stray name after a comma fails the whole list.
    ParserWindowList list;
    checkPrinted(
        list,
        {
            {"w AS (PARTITION BY a), w2 AS (w ORDER BY b)", "[w AS (PARTITION BY [a]), w2 AS (w ORDER BY [b ASC])]"},
            {"w AS ()", "[w AS ()]"},
            {"w AS (), ", "<failed>"},
            {"w AS (), x", "<failed>"},
            {"w (a)", "<failed>"},
            {"w AS", "<failed>"},
        });
}

// Each call gives a new count(a) node, so a filter attached in one case cannot leak into the next.
std::shared_ptr<ASTFunction> countCall()
{
    return makeASTFunction("count", std::make_shared<ASTIdentifier>("a"));
}

TEST(FilterClauseTest, StoresTheSingleCondition)
{
    struct Case
    {
        const char * input;
        const char * filter; /// null: the clause fails
    };
    // The clause must be a parenthesised WHERE with exactly one expression. On success the node
    // pointer is unchanged and the condition is stored in _func_info->_filter_expr; on failure no
    // filter is left set.
    const Case cases[] = {
        {"(WHERE a > 1)", "greater(a, 1)"},
        {"(WHERE a = 1 AND b)", "and(equals(a, 1), b)"},
        {"(WHERE a, b)", nullptr},
        {"(a > 1)", nullptr},
        {"(WHERE)", nullptr},
        {"(WHERE a", nullptr},
        {"WHERE a", nullptr},
    };
    for (const auto & c : cases)
    {
        auto function = countCall();
        const std::string text = c.input;
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 0);
        Expected expected;
        ASTPtr node = function;
        const bool matched = ParserFilterClause().parse(pos, node, expected);
        EXPECT_EQ(matched, c.filter != nullptr) << c.input;
        if (c.filter)
        {
            EXPECT_EQ(node, function) << c.input;
            EXPECT_EQ(printTree(function->_func_info->_filter_expr), c.filter) << c.input;
        }
        else
            EXPECT_FALSE(function->_func_info->_filter_expr) << c.input;
    }
}

TEST(FilterClauseTest, OnlyFunctionNodesTakeAFilter)
{
    const std::string text = "(WHERE a)";
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;
    ASTPtr node = std::make_shared<ASTIdentifier>("x");
    // Any node that is not a function rejects the clause, and the position stays at the first
    // token.
    EXPECT_FALSE(ParserFilterClause().parse(pos, node, expected));
    EXPECT_EQ(pos.GetIndex(), 0u);
}

TEST(WindowReferenceTest, NeverMatches)
{
    const std::string text = "(w)";
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;

    ASTPtr function = countCall();
    // With a function node the rule returns false and does not move the position, so the same pos
    // is still at index 0 for the next call.
    EXPECT_FALSE(ParserWindowReference().parse(pos, function, expected));
    EXPECT_EQ(pos.GetIndex(), 0u);

    ASTPtr identifier = std::make_shared<ASTIdentifier>("x");
    // A node that is not a function makes the rule throw instead of returning false.
    EXPECT_THROW(ParserWindowReference().parse(pos, identifier, expected), InternalException);
}

TEST(AssignmentTest, ValuesAndDefault)
{
    ParserAssignValue assign;
    // DEFAULT in any case becomes the string literal 'DEFAULT'. The left side must be an
    // identifier, which may be compound; a number or a query parameter fails, and so does a
    // missing '='.
    checkPrinted(assign,
                 {
                     {"c = DEFAULT", "c = 'DEFAULT'"},
                     {"c = default", "c = 'DEFAULT'"},
                     {"t.c = c + 1", "t.c = plus(c, 1)"},
                     {"c = 'x'", "c = 'x'"},
                     {"c =", "<failed>"},
                     {"c DEFAULT", "<failed>"},
                     {"1 = 2", "<failed>"},
                     {"{p:Identifier} = 1", "<failed>"},
                 });

    auto outcome = runRule(assign, "c = DEFAULT");
    const auto & value = outcome.node->Cast<ASTAssignValue>()._value->Cast<ASTLiteral>();
    // The DEFAULT value is a plain String with no origin text recorded.
    EXPECT_EQ(value._value.get<String>(), "DEFAULT");
    EXPECT_FALSE(value._origin_str.has_value());

    ParserItemValue item;
    // Item values get the same DEFAULT handling and fail on empty input.
    checkPrinted(item, {{"DEFAULT", "'DEFAULT'"}, {"1 + 2", "plus(1, 2)"}, {"", "<failed>"}});
}

/// The copy prints like the source, and changing the source afterwards leaves it alone.
void checkIndependentCopy(IParser & parser, const char * input, const std::function<void(IAST &)> & change_source)
{
    auto outcome = runRule(parser, input);
    ASSERT_TRUE(outcome.consumed_all) << input;
    const std::string before = printTree(outcome.node);
    auto copy = outcome.node->clone();
    // The copy must be a new object of the same kind.
    ASSERT_NE(copy, outcome.node);
    EXPECT_EQ(copy->_kind, outcome.node->_kind);
    EXPECT_EQ(printTree(copy), before) << input;
    // change_source has to alter the printed tree, as checked next; otherwise an unchanged copy
    // would prove nothing.
    change_source(*outcome.node);
    EXPECT_NE(printTree(outcome.node), before) << input;
    EXPECT_EQ(printTree(copy), before) << input;
}

void renameIdentifier(const ASTPtr & node)
{
    // Changing _full_name is enough to change the printed tree, which checkIndependentCopy relies
    // on.
    node->Cast<ASTIdentifier>()._full_name = "changed";
}

TEST(CloneTest, ElementNodesShareNothingWithTheirSource)
{
    ParserOrderByElement order_by;
    // Every child the element holds is changed, so any child shared with the copy would show in
    // the copy's output.
    checkIndependentCopy(order_by, "x DESC NULLS FIRST COLLATE 'c' WITH FILL FROM a TO b STEP c", [](IAST & n) {
        auto & e = n.Cast<ASTOrderByElement>();
        renameIdentifier(e._expr_elem);
        renameIdentifier(e._fill_from);
        renameIdentifier(e._fill_to);
        renameIdentifier(e._fill_step);
        e._collation->Cast<ASTLiteral>()._value = FieldVal(String("other"));
    });

    ParserInterpolateElement interpolate;
    checkIndependentCopy(interpolate, "x AS y",
                         [](IAST & n) { renameIdentifier(n.Cast<ASTInterpolateElement>()._expr); });

    ParserWindowDefinition window;
    checkIndependentCopy(
        window, "(w PARTITION BY a ORDER BY b ROWS BETWEEN c PRECEDING AND d FOLLOWING)", [](IAST & n) {
            auto & w = n.Cast<ASTWindowDefinition>();
            renameIdentifier(w._partition_by->Cast<ASTExpressionList>()._children[0]);
            // Flipping an ORDER BY element to -1 changes its printed ASC to DESC.
            w._order_by->Cast<ASTExpressionList>()._children[0]->Cast<ASTOrderByElement>()._direction = -1;
            renameIdentifier(w._frame_begin_offset);
            renameIdentifier(w._frame_end_offset);
        });

    ParserWindowList window_list;
    checkIndependentCopy(window_list, "w AS (PARTITION BY a)", [](IAST & n) {
        auto & element = n.Cast<ASTExpressionList>()._children[0]->Cast<ASTWindowListElement>();
        renameIdentifier(
            element._definition->Cast<ASTWindowDefinition>()._partition_by->Cast<ASTExpressionList>()._children[0]);
    });

    ParserAssignValue assign;
    checkIndependentCopy(assign, "c = d", [](IAST & n) {
        auto & a = n.Cast<ASTAssignValue>();
        renameIdentifier(a._col_name);
        renameIdentifier(a._value);
    });
}

}
}
