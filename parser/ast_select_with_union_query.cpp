/*
 * Clones a union query: the mode vector by assignment, the list of SELECT parts through
 * cloneChild.
 */
#include "parser/ast_select_with_union_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTSelectWithUnionQuery::clone() const
{
    auto res = std::make_shared<ASTSelectWithUnionQuery>();
    res->_list_of_modes = _list_of_modes;
    cloneChild(res->_list_selects, _list_selects);
    return res;
}

}
