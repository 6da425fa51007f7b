#include "parser/parser_select_with_union_query.h"

#include "parser/ast_expression_list.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/expression_list_parsers.h"
#include "parser/query_depth_guard.h"

namespace vexo::sql
{

const char * ParserSelectWithUnionQuery::getName() const
{
    return "select query, possibly with union";
}

/// element { (UNION | EXCEPT | INTERSECT) [ALL | DISTINCT] element }
bool ParserSelectWithUnionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// Queries nest through subqueries; stop before the stack runs out.
    checkQueryNestingDepth();

    ParserUnionList union_list;
    ASTPtr list_node;
    if (!union_list.parse(pos, list_node, expected))
        return false;

    auto & list = list_node->Cast<ASTExpressionList>();

    /// A bracketed union standing alone is returned as it is, without a new level.
    if (list._children.size() == 1 && list._children.front()->_kind == ASTSelectWithUnionQuery::KIND)
    {
        node = list._children.front();
        return true;
    }

    auto query = std::make_shared<ASTSelectWithUnionQuery>();
    query->_list_selects = std::move(list_node);
    query->_list_of_modes = union_list.getUnionModes();
    node = std::move(query);
    return true;
}

}
