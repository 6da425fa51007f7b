/*
 * Parses one union operand by trying a bracketed subquery first and a plain SELECT block second,
 * then unwraps a subquery node so the caller gets the inner query tree itself.
 */
#include "parser/parser_union_query_element.h"

#include "parser/ast_subquery.h"
#include "parser/expression_element_parsers.h"
#include "parser/parser_select_query.h"

namespace vexo::sql
{

const char * ParserUnionQueryElement::getName() const
{
    return "select query, subquery, possibly with union";
}

/// ( query ) | select block
bool ParserUnionQueryElement::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserSubquery().parse(pos, node, expected) && !ParserSelectQuery().parse(pos, node, expected))
        return false;

    /// A bracketed operand stands for the query inside the brackets.
    if (node->_kind == ASTSubquery::KIND)
    {
        // The bracketed query is the subquery's first child, where ParserSubquery places it.
        auto inner = node->Cast<ASTSubquery>()._children.front();
        node = std::move(inner);
    }
    return true;
}

}
