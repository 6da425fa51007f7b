/*
 * Clone methods for the short account statements. Each copies the node member-wise, which keeps
 * flags, enum kinds and strings such as SET PASSWORD's auth strings, then gives the copy separate
 * user and role subtrees.
 */
#include "parser/mysql/ast_role_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTDropUserQuery::clone() const
{
    auto res = std::make_shared<ASTDropUserQuery>(*this);
    cloneChild(res->_user_list, _user_list);
    return res;
}

ASTPtr ASTRenameUser::clone() const
{
    auto res = std::make_shared<ASTRenameUser>(*this);
    // Both sides of the pair are copied, so changing either name in the clone leaves the source
    // pair as it was.
    cloneChild(res->_old_user, _old_user);
    cloneChild(res->_new_user, _new_user);
    return res;
}

ASTPtr ASTRenameUserQuery::clone() const
{
    auto res = std::make_shared<ASTRenameUserQuery>(*this);
    cloneChild(res->_rename_list, _rename_list);
    return res;
}

ASTPtr ASTCreateRoleQuery::clone() const
{
    auto res = std::make_shared<ASTCreateRoleQuery>(*this);
    cloneChild(res->_role_list, _role_list);
    return res;
}

ASTPtr ASTDropRoleQuery::clone() const
{
    auto res = std::make_shared<ASTDropRoleQuery>(*this);
    cloneChild(res->_role_list, _role_list);
    return res;
}

ASTPtr ASTSetDefaultRoleQuery::clone() const
{
    auto res = std::make_shared<ASTSetDefaultRoleQuery>(*this);
    cloneChild(res->_role_list, _role_list);
    // Both lists are copied whatever _type holds, so the clone matches the source even where the
    // role list goes unused.
    cloneChild(res->_user_list, _user_list);
    return res;
}

ASTPtr ASTSetRoleQuery::clone() const
{
    auto res = std::make_shared<ASTSetRoleQuery>(*this);
    cloneChild(res->_role_list, _role_list);
    return res;
}

ASTPtr ASTSetPasswordQuery::clone() const
{
    // Only _user is a subtree, so _is_random, _retain_current_pwd and both auth strings travel
    // with the copy.
    auto res = std::make_shared<ASTSetPasswordQuery>(*this);
    cloneChild(res->_user, _user);
    return res;
}

}
