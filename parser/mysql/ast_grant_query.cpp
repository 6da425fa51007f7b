/*
 * Clone methods for GRANT, REVOKE and their parts. Leaf nodes are plain copies, and statements
 * copy first, then replace each child pointer with a copy of their own.
 */
#include "parser/mysql/ast_grant_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTUserOrRole::clone() const
{
    // ASTUserOrRole, ASTPrivColumn and ASTPrivLevel have no child nodes, and the column-name
    // vector is copied by value with the node.
    return std::make_shared<ASTUserOrRole>(*this);
}

ASTPtr ASTPrivColumn::clone() const
{
    return std::make_shared<ASTPrivColumn>(*this);
}

ASTPtr ASTPrivLevel::clone() const
{
    return std::make_shared<ASTPrivLevel>(*this);
}

ASTPtr ASTGrantQuery::clone() const
{
    auto res = std::make_shared<ASTGrantQuery>(*this);
    cloneChild(res->_priv_list, _priv_list);
    cloneChild(res->_role_list, _role_list);
    cloneChild(res->_priv_level, _priv_level);
    cloneChild(res->_user_or_role, _user_or_role);
    cloneChild(res->_as_role_list, _as_role_list);
    return res;
}

ASTPtr ASTRevokeQuery::clone() const
{
    // REVOKE has no WITH ROLE list, so it copies four children where GRANT copies five.
    auto res = std::make_shared<ASTRevokeQuery>(*this);
    cloneChild(res->_priv_list, _priv_list);
    cloneChild(res->_role_list, _role_list);
    cloneChild(res->_priv_level, _priv_level);
    cloneChild(res->_user_or_role, _user_or_role);
    return res;
}

}
