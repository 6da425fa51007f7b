/*
 * Element-wise deep copy for node lists and expression lists.
 */
#include "parser/ast_expression_list.h"

namespace vexo::sql
{

void cloneChildren(const ASTPtrs & from, ASTPtrs & to)
{
    // Reserves room for the combined size, because the copies are appended after any elements
    // already in `to`.
    to.reserve(to.size() + from.size());
    for (const auto & child : from)
        to.push_back(child ? child->clone() : ASTPtr{});
}

ASTPtr ASTExpressionList::clone() const
{
    auto res = std::make_shared<ASTExpressionList>(_separator);
    cloneChildren(_children, res->_children);
    return res;
}

}
