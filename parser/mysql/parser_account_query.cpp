/*
 * Parses any account statement by trying each account-statement parser in a fixed order and
 * keeping the first that succeeds.
 */
#include "parser/mysql/parser_account_query.h"

#include "parser/mysql/parser_create_user_query.h"
#include "parser/mysql/parser_grant_query.h"
#include "parser/mysql/parser_role_query.h"

namespace vexo::sql::myparser
{

/// grant | revoke | alter user | create user | drop user | rename user | drop role
///     | set default role | set password | set role | create role
bool ParserAccountQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserGrantQuery grant;
    ParserRevokeQuery revoke;
    ParserAlterUserQuery alter_user;
    ParserCreateUserQuery create_user;
    ParserDropUserQuery drop_user;
    ParserRenameUserQuery rename_user;
    ParserDropRoleQuery drop_role;
    ParserSetDefaultRoleQuery set_default_role;
    ParserSetPasswordQuery set_password;
    ParserSetRoleQuery set_role;
    ParserCreateRoleQuery create_role;

    // The array order is the try order, so the first parser whose parse succeeds supplies the node
    // and ends the search.
    IParser * const members[] = {&grant,     &revoke,           &alter_user,   &create_user, &drop_user,  &rename_user,
                                 &drop_role, &set_default_role, &set_password, &set_role,    &create_role};
    for (IParser * member : members)
        if (member->parse(pos, node, expected))
            return true;
    // Reached only when all eleven parsers fail.
    return false;
}

}
