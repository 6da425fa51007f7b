/// Comma-separated lists built on expressions, and set-operation lists of queries.

#include "parser/ast_expression_list.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/parser_union_query_element.h"

namespace vexo::sql
{

namespace
{

// Wraps nodes that are already parsed in a list whose result character is ','. Grouping-set groups
// and the queries of a set-operation list use this form.
ASTPtr makeList(ASTPtrs children)
{
    auto list = std::make_shared<ASTExpressionList>(',');
    list->_children = std::move(children);
    return list;
}

/// expression [[AS] alias], ... without any of the list options.
ParserList plainExpressionList()
{
    // Each element is an expression that takes an alias only after AS, with no table-function
    // reading and no trailing commas. The list may be empty, so "()" yields an empty group.
    return ParserList(std::make_unique<ParserExpressionWithOptionalAlias>(false, false, false),
                      std::make_unique<ParserToken>(TokenType::Comma), true, ',');
}

}

/// elem (separator elem)*
bool ParserList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Only the first element can turn failure into an empty list: with _allow_empty set, a missing
    // first element still succeeds and gives a list with no children.
    ASTPtrs elements;
    ASTPtr element;
    if (!_elem_parser->parse(pos, element, expected))
    {
        if (!_allow_empty)
            return false;
        node = std::make_shared<ASTExpressionList>(_result_character);
        return true;
    }
    elements.push_back(std::move(element));

    while (true)
    {
        // A separator counts only together with the element after it. On "a, b," the list holds a
        // and b, and the position is left on the last comma so the caller sees it.
        Pos before_separator = pos;
        if (!_separator_parser->ignore(pos, expected))
            break;
        if (!_elem_parser->parse(pos, element, expected))
        {
            pos = before_separator;
            break;
        }
        elements.push_back(std::move(element));
    }

    auto list = std::make_shared<ASTExpressionList>(_result_character);
    list->_children = std::move(elements);
    node = std::move(list);
    return true;
}

// The conditional casts to IParser& so that both branches have one type. _impl then reads through
// _table_function_expression when is_table_function is set and through _expression otherwise, with
// the optional alias read on top.
ParserExpressionWithOptionalAlias::ParserExpressionWithOptionalAlias(bool allow_alias_without_as_keyword,
                                                                     bool is_table_function, bool allow_trailing_commas)
    : _expression(allow_trailing_commas)
    , _impl(is_table_function ? static_cast<IParser &>(_table_function_expression) : _expression,
            allow_alias_without_as_keyword)
{ }

/// expression [[AS] alias]
bool ParserExpressionWithOptionalAlias::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return _impl.parse(pos, node, expected);
}

/// expression [[AS] alias] (, expression [[AS] alias])*, possibly empty
bool ParserExpressionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The options of this list are passed to every element, and the list itself allows zero
    // elements.
    ParserExpressionWithOptionalAlias element(_allow_alias_without_as_keyword, _is_table_function,
                                              _allow_trailing_commas);
    ParserToken comma(TokenType::Comma);
    return ParserList(element, comma, true, ',').parse(pos, node, expected);
}

/// expression [[AS] alias] (, expression [[AS] alias])*
bool ParserNotEmptyExpressionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!_nested_parser.parse(pos, node, expected))
        return false;
    // The nested list accepts empty input, so emptiness is rejected here after parsing. node is
    // still assigned in that case.
    return !node->Cast<ASTExpressionList>()._children.empty();
}

/// order_by_element (, order_by_element)*
bool ParserOrderByExpressionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserOrderByElement element;
    ParserToken comma(TokenType::Comma);
    // At least one element is required here, unlike the expression and interpolate lists.
    return ParserList(element, comma, false, ',').parse(pos, node, expected);
}

/// interpolate_element (, interpolate_element)*, possibly empty
bool ParserInterpolateExpressionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserInterpolateElement element;
    ParserToken comma(TokenType::Comma);
    return ParserList(element, comma, true, ',').parse(pos, node, expected);
}

/// group (, group)* where group is "(" [expression, ...] ")" or one expression
bool ParserGroupingSetsExpressionListElements::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // node is set before the loop, so if a later group fails it still holds the groups read so
    // far.
    auto result = std::make_shared<ASTExpressionList>(',');
    node = result;

    while (true)
    {
        ASTPtr group;
        Pos begin = pos;
        // A group is either a bracketed list or a single expression. "(a, b), c" gives two
        // children: the list (a, b) and the one-element list (c).
        if (ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        {
            if (!plainExpressionList().parse(pos, group, expected))
                return false;
            /// An unclosed group ends the list before its bracket, so that
            /// the caller sees what was not read.
            if (!ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
            {
                pos = begin;
                return true;
            }
        }
        else
        {
            pos = begin;
            ASTPtr expression;
            if (!ParserExpressionWithOptionalAlias(false, false, false).parse(pos, expression, expected))
                return false;
            ASTPtrs one;
            one.push_back(std::move(expression));
            group = makeList(std::move(one));
        }
        result->_children.push_back(std::move(group));

        // Once a comma is read, another group must follow: a failing group after it fails the
        // whole list rather than ending it before the comma.
        if (!ParserToken(TokenType::Comma).ignore(pos, expected))
            return true;
    }
}

bool ParserGroupingSetsExpressionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserGroupingSetsExpressionListElements().parse(pos, node, expected);
}

namespace
{

/// UNION | EXCEPT | INTERSECT, each with ALL, DISTINCT or neither.
bool parseUnionMode(IParser::Pos & pos, Expected & expected, SelectUnionMode & mode)
{
    struct Group
    {
        StaticText word;
        SelectUnionMode all;
        SelectUnionMode distinct;
        SelectUnionMode plain;
    };
    // The words are tried in this order. ALL is tested before DISTINCT, and with neither the plain
    // mode is taken, so "EXCEPT DISTINCT" gives EXCEPT_DISTINCT.
    static const Group groups[] = {
        {StaticText("UNION"), UNION_ALL, UNION_DISTINCT, UNION_DEFAULT},
        {StaticText("EXCEPT"), EXCEPT_ALL, EXCEPT_DISTINCT, EXCEPT_DEFAULT},
        {StaticText("INTERSECT"), INTERSECT_ALL, INTERSECT_DISTINCT, INTERSECT_DEFAULT},
    };
    for (const auto & group : groups)
    {
        if (!parseKeyword(pos, group.word, expected))
            continue;
        if (parseKeyword(pos, "ALL", expected))
            mode = group.all;
        else if (parseKeyword(pos, "DISTINCT", expected))
            mode = group.distinct;
        else
            mode = group.plain;
        return true;
    }
    return false;
}

}

/// query ((UNION | EXCEPT | INTERSECT) [ALL | DISTINCT] query)*
bool ParserUnionList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Cleared so that each call describes only the list it reads. It ends with one mode fewer than
    // there are queries, and the i-th mode joins queries i and i+1. "A UNION ALL B EXCEPT C" gives
    // queries [A, B, C] and modes [UNION_ALL, EXCEPT_DEFAULT].
    _union_modes.clear();
    ParserUnionQueryElement elem_parser;
    ASTPtrs elements;
    ASTPtr element;
    if (!elem_parser.parse(pos, element, expected))
        return false;
    elements.push_back(std::move(element));

    while (true)
    {
        Pos before_mode = pos;
        SelectUnionMode mode;
        if (!parseUnionMode(pos, expected, mode))
            break;
        /// A mode counts only together with the query that follows it.
        if (!elem_parser.parse(pos, element, expected))
        {
            pos = before_mode;
            break;
        }
        // A mode is pushed only after its query has parsed, which keeps the two vectors aligned.
        _union_modes.push_back(mode);
        elements.push_back(std::move(element));
    }

    node = makeList(std::move(elements));
    return true;
}

}
