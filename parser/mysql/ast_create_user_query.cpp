/*
 * Clone methods for the user-statement nodes. Each starts from a member-wise copy, which carries
 * flags, strings and enum values, then gives the copy its own child subtrees.
 */
#include "parser/mysql/ast_create_user_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTTlsOption::clone() const
{
    // ASTTlsOption holds only an enum and strings, so the plain copy is complete.
    return std::make_shared<ASTTlsOption>(*this);
}

ASTPtr ASTPwdLockOption::clone() const
{
    return std::make_shared<ASTPwdLockOption>(*this);
}

ASTPtr ASTCreateUserQuery::clone() const
{
    auto res = std::make_shared<ASTCreateUserQuery>(*this);
    cloneChild(res->_user_auth_list, _user_auth_list);
    cloneChild(res->_role_list, _role_list);
    cloneChild(res->_tls_options, _tls_options);
    cloneChild(res->_request_options, _request_options);
    cloneChild(res->_pwd_lock_options, _pwd_lock_options);
    return res;
}

ASTPtr ASTAlterUserQuery::clone() const
{
    // These are the same children as CREATE USER, plus _user for the DEFAULT ROLE and registration
    // forms.
    auto res = std::make_shared<ASTAlterUserQuery>(*this);
    cloneChild(res->_user_auth_list, _user_auth_list);
    cloneChild(res->_user, _user);
    cloneChild(res->_role_list, _role_list);
    cloneChild(res->_tls_options, _tls_options);
    cloneChild(res->_request_options, _request_options);
    cloneChild(res->_pwd_lock_options, _pwd_lock_options);
    return res;
}

}
