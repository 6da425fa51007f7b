// Clause elements that are not plain expressions: ORDER BY and INTERPOLATE
// items, FILTER and OVER after a call, window definitions and the WINDOW
// clause, and assignment items.

#include "common/exception.h"
#include "parser/ast_assign_value.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_order_by_element.h"
#include "parser/ast_window_definition.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"

namespace vexo::sql
{

namespace
{

// [FROM expr] [TO expr] [STEP expr] after WITH FILL
bool parseFillRange(IParser::Pos & pos, ASTOrderByElement & element, Expected & expected)
{
    // Each part pairs its keyword with a reference into the element's fill fields, so the loop
    // writes the parsed expression straight into _fill_from, _fill_to or _fill_step.
    struct FillPart
    {
        StaticText keyword;
        ASTPtr & slot;
    };
    ParserExpressionWithOptionalAlias expression_parser(false, false, false);
    // The parts are tried once each in the fixed order FROM, TO, STEP, and each is optional, so
    // WITH FILL TO 10 FROM 1 stops before FROM; a keyword without an expression after it fails the
    // element.
    const FillPart parts[] = {{"FROM", element._fill_from}, {"TO", element._fill_to}, {"STEP", element._fill_step}};
    for (const auto & part : parts)
        if (parseKeywordSilently(pos, part.keyword) && !expression_parser.parse(pos, part.slot, expected))
            return false;
    return true;
}

using BoundaryType = WindowFrame::BoundaryType;

// CURRENT ROW | UNBOUNDED (PRECEDING|FOLLOWING) | expr (PRECEDING|FOLLOWING)
bool parseFrameBoundary(IParser::Pos & pos, Expected & expected, BoundaryType & type, ASTPtr & offset, bool & preceding)
{
    // CURRENT ROW takes no direction, so it returns before the PRECEDING/FOLLOWING step and leaves
    // offset and preceding unchanged.
    if (parseKeyword(pos, "CURRENT ROW", expected))
    {
        type = BoundaryType::Current;
        return true;
    }

    // UNBOUNDED is tried first; otherwise any expression ParserExpression reads becomes the
    // offset, such as 3 in 3 PRECEDING, and either form then needs a direction.
    if (parseKeyword(pos, "UNBOUNDED", expected))
        type = BoundaryType::Unbounded;
    else if (ParserExpression().parse(pos, offset, expected))
        type = BoundaryType::Offset;
    else
        return false;

    if (parseKeyword(pos, "PRECEDING", expected))
        preceding = true;
    else if (parseKeyword(pos, "FOLLOWING", expected))
        preceding = false;
    else
        return false;
    return true;
}

// (ROWS | GROUPS | RANGE) (start | BETWEEN start AND end)
bool parseFrame(IParser::Pos & pos, ASTWindowDefinition & window, Expected & expected)
{
    using FrameType = WindowFrame::FrameType;

    window._frame_is_default = false;
    if (parseKeyword(pos, "ROWS", expected))
        window._frame_type = FrameType::ROWS;
    else if (parseKeyword(pos, "GROUPS", expected))
        window._frame_type = FrameType::GROUPS;
    else if (parseKeyword(pos, "RANGE", expected))
        window._frame_type = FrameType::RANGE;
    else
    {
        // No ROWS, GROUPS or RANGE means no frame clause, which is still success, so (PARTITION BY
        // a) parses with the default frame.
        window._frame_is_default = true;
        return true;
    }

    // Without BETWEEN only the start boundary is read, and the end type, offset and direction keep
    // the values the window was created with.
    const bool has_between = parseKeyword(pos, "BETWEEN", expected);

    if (!parseFrameBoundary(pos, expected, window._frame_begin_type, window._frame_begin_offset,
                            window._frame_begin_preceding))
        return false;
    // An invalid start is reported by exception rather than by returning false, so it is not
    // treated as an ordinary mismatch that another rule could retry.
    if (window._frame_begin_type == BoundaryType::Unbounded && !window._frame_begin_preceding)
        throw InternalException("Frame start cannot be UNBOUNDED FOLLOWING");

    if (!has_between)
        return true;

    if (!parseKeyword(pos, "AND", expected))
        return false;
    if (!parseFrameBoundary(pos, expected, window._frame_end_type, window._frame_end_offset,
                            window._frame_end_preceding))
        return false;
    // UNBOUNDED is allowed at the end only as FOLLOWING, so BETWEEN 1 PRECEDING AND UNBOUNDED
    // FOLLOWING passes.
    if (window._frame_end_type == BoundaryType::Unbounded && window._frame_end_preceding)
        throw InternalException("Frame end cannot be UNBOUNDED PRECEDING");
    return true;
}

// [PARTITION BY exprs] [ORDER BY items] [frame]
bool parseWindowDefinitionParts(IParser::Pos & pos, ASTWindowDefinition & window, Expected & expected)
{
    // Each clause is optional, but once its keyword is read a failing list fails the definition;
    // the order is fixed, so (ORDER BY x PARTITION BY y) fails at the closing bracket.
    if (parseKeyword(pos, "PARTITION BY", expected)
        && !ParserNotEmptyExpressionList(false).parse(pos, window._partition_by, expected))
        return false;

    if (parseKeyword(pos, "ORDER BY", expected)
        && !ParserOrderByExpressionList().parse(pos, window._order_by, expected))
        return false;

    return parseFrame(pos, window, expected);
}

}

// expr [ASC|DESC] [NULLS FIRST|LAST] [COLLATE 'c'] [WITH FILL [FROM e] [TO e] [STEP e]]
bool ParserOrderByElement::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The element is filled in step by step and assigned to node only at the end, so a failure
    // part-way leaves node untouched.
    auto element = std::make_shared<ASTOrderByElement>();
    if (!ParserExpressionWithOptionalAlias(false, false, false).parse(pos, element->_expr_elem, expected))
        return false;

    // ASC and ASCENDING are consumed only to be skipped: the direction stays 1 and becomes -1 only
    // for DESC or DESCENDING.
    element->_direction = 1;
    if (parseKeywordSilently(pos, "DESCENDING") || parseKeywordSilently(pos, "DESC"))
        element->_direction = -1;
    else if (!parseKeywordSilently(pos, "ASCENDING"))
        parseKeywordSilently(pos, "ASC");

    // Nulls direction defaults to the sort direction; FIRST flips it and LAST keeps it, so DESC
    // NULLS FIRST gives -1 and 1, and ASC NULLS FIRST gives 1 and -1.
    element->_nulls_direction = element->_direction;
    if (parseKeywordSilently(pos, "NULLS"))
    {
        if (parseKeywordSilently(pos, "FIRST"))
            element->_nulls_direction = -element->_direction;
        else if (parseKeywordSilently(pos, "LAST"))
            element->_nulls_direction = element->_direction;
        else
            return false;
        element->_nulls_direction_was_explicitly_specified = true;
    }

    // The collation must be a string literal, so COLLATE 'utf8mb4_bin' is accepted and a bare name
    // after COLLATE fails the element.
    if (parseKeywordSilently(pos, "COLLATE") && !ParserStringLiteral().parse(pos, element->_collation, expected))
        return false;

    // _with_fill is set even when no FROM, TO or STEP follows, so WITH FILL alone completes the
    // element.
    if (parseKeywordSilently(pos, "WITH FILL"))
    {
        element->_with_fill = true;
        if (!parseFillRange(pos, *element, expected))
            return false;
    }

    node = element;
    return true;
}

// column [AS expr]
bool ParserInterpolateElement::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr identifier;
    if (!ParserIdentifier().parse(pos, identifier, expected))
        return false;

    // Without AS the expression is the identifier node itself, so x alone yields column x with
    // expression x.
    ASTPtr expression = identifier;
    if (parseKeyword(pos, "AS", expected) && !ParserExpression().parse(pos, expression, expected))
        return false;

    auto element = std::make_shared<ASTInterpolateElement>();
    element->_column = identifier->Cast<ASTIdentifier>().name();
    element->_expr = expression;
    node = element;
    return true;
}

// ( WHERE condition ), after FILTER
bool ParserFilterClause::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The filter attaches to the call already parsed into node, which must be a function with
    // _func_info; node is not replaced, and only the info's _filter_expr is set.
    if (!node || node->_kind != T_Function || !node->Cast<ASTFunction>()._func_info)
        return false;
    auto & info = *node->Cast<ASTFunction>()._func_info;

    ASTPtr condition;
    // The condition is read as an expression list that must hold exactly one item, so (WHERE a, b)
    // fails even though the list itself parses.
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected) || !parseKeyword(pos, "WHERE", expected)
        || !ParserExpressionList(false, false, false).parse(pos, condition, expected)
        || condition->Cast<ASTExpressionList>()._children.size() != 1
        || !ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
        return false;

    info._filter_expr = condition->Cast<ASTExpressionList>()._children[0];
    return true;
}

// The window after OVER: no form is taken.
bool ParserWindowReference::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (node)
        node->Cast<ASTFunction>();
    return false;
}

// ( [PARTITION BY ...] [ORDER BY ...] [frame] ) | ( parent [PARTITION BY ...] [ORDER BY ...] [frame] )
bool ParserWindowDefinition::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto window = std::make_shared<ASTWindowDefinition>();
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return false;

    if (parseWindowDefinitionParts(pos, *window, expected)
        && ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
    {
        node = window;
        return true;
    }

    /// Second attempt from where the first one stopped: the parent window name.
    ASTPtr parent;
    // For (w1 ORDER BY x) the first attempt consumes nothing after the bracket, since no part
    // matches and the frame is optional, so the name read here is w1.
    if (!ParserIdentifier().parse(pos, parent, expected))
        return false;
    window->_parent_window_name = parent->Cast<ASTIdentifier>().name();

    if (!parseWindowDefinitionParts(pos, *window, expected)
        || !ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
        return false;

    node = window;
    return true;
}

// name AS (definition) [, name AS (definition) ...]
bool ParserWindowList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Definitions are collected while a comma follows each, so w1 AS (ORDER BY x), w2 AS (w1)
    // yields two ASTWindowListElement children; any element missing a part fails the whole list.
    auto list = std::make_shared<ASTExpressionList>();
    do
    {
        ASTPtr name;
        ASTPtr definition;
        if (!ParserIdentifier().parse(pos, name, expected) || !parseKeyword(pos, "AS", expected)
            || !ParserWindowDefinition().parse(pos, definition, expected))
            return false;

        auto element = std::make_shared<ASTWindowListElement>();
        element->_name = name->Cast<ASTIdentifier>().name();
        element->_definition = definition;
        list->_children.push_back(element);
    } while (ParserToken(TokenType::Comma).ignore(pos, expected));

    node = list;
    return true;
}

// DEFAULT | expr
bool ParserItemValue::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // DEFAULT is checked before any expression and becomes a string literal with the text DEFAULT
    // rather than a node kind of its own.
    if (parseKeyword(pos, "DEFAULT", expected))
    {
        node = std::make_shared<ASTLiteral>(FieldVal(String("DEFAULT")));
        return true;
    }
    return ParserExpression().parse(pos, node, expected);
}

// column = (DEFAULT | expr)
bool ParserAssignValue::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto assignment = std::make_shared<ASTAssignValue>();
    // Column names may be dotted, as in t.col = 1, and all three parts must match in order.
    if (!ParserCompoundIdentifier(false).parse(pos, assignment->_col_name, expected)
        || !ParserToken(TokenType::Equals).ignore(pos, expected)
        || !ParserItemValue().parse(pos, assignment->_value, expected))
        return false;
    node = assignment;
    return true;
}

}
