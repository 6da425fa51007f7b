/*
 * Parses the short account statements into their AST nodes. Each parseImpl first matches its
 * leading keyword phrase, then creates the node and fills its flags and lists. Lists come from
 * parseUserOrRoleList, called with false for user lists and true for role lists, and single
 * accounts come from ParserUserOrRoleQuery. Several statements do not check the result of
 * parseUserOrRoleList. For them, success depends only on the keywords that are checked.
 */
#include "parser/mysql/statement_pieces.h"
#include "parser/mysql/parser_role_query.h"

#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/ast_role_query.h"
#include "parser/mysql/parser_user_or_role_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

/// DROP USER [IF EXISTS] users
bool ParserDropUserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("DROP USER").ignore(pos, expected))
        return false;
    auto drop = std::make_shared<ASTDropUserQuery>();
    // IF EXISTS is optional and is recorded as a flag.
    drop->_if_exists = ParserKeyword("IF EXISTS").ignore(pos, expected);
    // The return value is not checked, so the statement is accepted whatever the list parse
    // reports.
    parseUserOrRoleList(pos, expected, drop->_user_list, false);
    node = std::move(drop);
    return true;
}

/// RENAME USER pair [, pair ...], possibly empty
bool ParserRenameUserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("RENAME USER").ignore(pos, expected))
        return false;
    auto rename = std::make_shared<ASTRenameUserQuery>();
    // Each element is parsed by ParserRenameUser. If the list fails, the statement fails.
    if (!parseCommaList<ParserRenameUser>(pos, rename->_rename_list, expected))
        return false;
    node = std::move(rename);
    return true;
}

/// user TO user
bool ParserRenameUser::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto pair = std::make_shared<ASTRenameUser>();
    // The old user, TO and the new user must all be read in this order, or the pair fails.
    if (!ParserUserOrRoleQuery(false).parse(pos, pair->_old_user, expected)
        || !ParserKeyword("TO").ignore(pos, expected)
        || !ParserUserOrRoleQuery(false).parse(pos, pair->_new_user, expected))
        return false;
    node = std::move(pair);
    return true;
}

/// CREATE ROLE [IF NOT EXISTS] roles
bool ParserCreateRoleQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("CREATE ROLE").ignore(pos, expected))
        return false;
    auto create = std::make_shared<ASTCreateRoleQuery>();
    create->_if_not_exists = ParserKeyword("IF NOT EXISTS").ignore(pos, expected);
    // The list is read as roles, and its return value is not checked.
    parseUserOrRoleList(pos, expected, create->_role_list, true);
    node = std::move(create);
    return true;
}

/// DROP ROLE [IF EXISTS] roles
bool ParserDropRoleQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("DROP ROLE").ignore(pos, expected))
        return false;
    auto drop = std::make_shared<ASTDropRoleQuery>();
    drop->_if_exists = ParserKeyword("IF EXISTS").ignore(pos, expected);
    parseUserOrRoleList(pos, expected, drop->_role_list, true);
    node = std::move(drop);
    return true;
}

/// SET DEFAULT ROLE (NONE | ALL | roles) TO users
bool ParserSetDefaultRoleQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    using S = ASTSetDefaultRoleQuery;
    if (!ParserKeyword("SET DEFAULT ROLE").ignore(pos, expected))
        return false;
    auto set = std::make_shared<S>();
    // NONE and ALL are checked as keywords before falling back to a role list.
    if (ParserKeyword("NONE").ignore(pos, expected))
        set->_type = S::R_None;
    else if (ParserKeyword("ALL").ignore(pos, expected))
        set->_type = S::R_All;
    else
    {
        set->_type = S::R_Other;
        parseUserOrRoleList(pos, expected, set->_role_list, true);
    }
    // TO is required even after a role list. Without it the statement fails and node is not
    // assigned.
    if (!ParserKeyword("TO").ignore(pos, expected))
        return false;
    parseUserOrRoleList(pos, expected, set->_user_list, false);
    node = std::move(set);
    return true;
}

/// SET ROLE (DEFAULT | NONE | ALL EXCEPT roles | ALL | roles)
bool ParserSetRoleQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    using S = ASTSetRoleQuery;
    if (!ParserKeyword("SET ROLE").ignore(pos, expected))
        return false;
    auto set = std::make_shared<S>();
    // ALL EXCEPT must be tried before ALL. Otherwise ALL would match first and leave EXCEPT and
    // its roles unread.
    if (ParserKeyword("DEFAULT").ignore(pos, expected))
        set->_type = S::R_Default;
    else if (ParserKeyword("NONE").ignore(pos, expected))
        set->_type = S::R_None;
    else if (ParserKeyword("ALL EXCEPT").ignore(pos, expected))
    {
        set->_type = S::R_AllExcept;
        parseUserOrRoleList(pos, expected, set->_role_list, true);
    }
    else if (ParserKeyword("ALL").ignore(pos, expected))
        set->_type = S::R_All;
    else
    {
        set->_type = S::R_Other;
        parseUserOrRoleList(pos, expected, set->_role_list, true);
    }
    node = std::move(set);
    return true;
}

/// SET PASSWORD [FOR user] ['=' string] [TO RANDOM] [REPLACE string] [RETAIN CURRENT PASSWORD]
bool ParserSetPasswordQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("SET PASSWORD").ignore(pos, expected))
        return false;
    auto set = std::make_shared<ASTSetPasswordQuery>();
    // FOR is optional, but once it is read a user must follow.
    if (ParserKeyword("FOR").ignore(pos, expected) && !ParserUserOrRoleQuery(false).parse(pos, set->_user, expected))
        return false;
    // An equals sign must be followed by a string, which is stored as _auth_string.
    if (ParserToken(TokenType::Equals).ignore(pos, expected) && !parseStringValue(pos, expected, set->_auth_string))
        return false;
    set->_is_random = ParserKeyword("TO RANDOM").ignore(pos, expected);
    // REPLACE must be followed by a string, which is stored as _current_auth_string.
    if (ParserKeyword("REPLACE").ignore(pos, expected) && !parseStringValue(pos, expected, set->_current_auth_string))
        return false;
    // The clauses are read only in the written order. For example, RETAIN CURRENT PASSWORD placed
    // before REPLACE leaves REPLACE unread.
    set->_retain_current_pwd = ParserKeyword("RETAIN CURRENT PASSWORD").ignore(pos, expected);
    node = std::move(set);
    return true;
}

}
