/*
 * Clones a WITH element: its name by assignment, its subquery through cloneChild.
 */
#include "parser/ast_with_element.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTWithElement::clone() const
{
    auto res = std::make_shared<ASTWithElement>();
    res->_name = _name;
    cloneChild(res->_subquery, _subquery);
    return res;
}

}
