/*
 * Copies the whole node, then resets its user child through cloneChild from the original's.
 */
#include "parser/mysql/ast_user_auth_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTUserAuthQuery::clone() const
{
    auto res = std::make_shared<ASTUserAuthQuery>(*this);
    cloneChild(res->_user, _user);
    return res;
}

}
