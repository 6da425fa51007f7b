#include "parser/mysql/statement_pieces.h"
#include "parser/mysql/parser_create_user_query.h"

#include <strings.h>

#include "parser/ast_expression_list.h"
#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/parser_resource_limits.h"
#include "parser/mysql/parser_user_auth_query.h"
#include "parser/mysql/parser_user_or_role_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// Runs `parser` as often as it matches; the nodes go into `out` as a list
/// when there is at least one. A loop: a long run costs no stack.
void parseRun(IParser & parser, IParser::Pos & pos, Expected & expected, ASTPtr & out)
{
    auto list = std::make_shared<ASTExpressionList>(',');
    ASTPtr element;
    while (parser.parse(pos, element, expected))
        list->_children.push_back(std::move(element));
    if (!list->empty())
        out = std::move(list);
}

/// user_auth [, user_auth ...], possibly empty
bool parseUserAuthList(IParser::Pos & pos, Expected & expected, ASTPtr & out, bool is_create)
{
    return parseCommaList<ParserUserAuthQuery>(pos, out, expected, is_create);
}

/// [REQUIRE [NONE] tls...] [WITH limits] [pwd_lock...] [COMMENT string] [ATTRIBUTE string],
/// the clauses after the users of CREATE USER and ALTER USER.
template <typename Node>
bool parseAccountClauses(IParser::Pos & pos, Expected & expected, Node & node)
{
    if (ParserKeyword("REQUIRE").ignore(pos, expected))
    {
        if (ParserKeyword("NONE").ignore(pos, expected))
            node._require_none = true;
        ParserTlsOption tls;
        parseRun(tls, pos, expected, node._tls_options);
    }
    if (ParserKeyword("WITH").ignore(pos, expected))
        parseResourceLimits(pos, expected, node._request_options);
    ParserPwdLockOption pwd_lock;
    parseRun(pwd_lock, pos, expected, node._pwd_lock_options);
    if (ParserKeyword("COMMENT").ignore(pos, expected) && !parseStringValue(pos, expected, node._comment))
        return false;
    if (ParserKeyword("ATTRIBUTE").ignore(pos, expected) && !parseStringValue(pos, expected, node._attribute))
        return false;
    return true;
}

/// Whether the next two tokens are the word USER and '('. Never moves.
bool atUserFunction(IParser::Pos pos)
{
    if (pos->_type != TokenType::BareWord || pos->size() != 4 || strncasecmp(pos->_begin, "USER", 4) != 0)
        return false;
    ++pos;
    return pos->_type == TokenType::OpeningRoundBracket;
}

/// (after USER()) registration | IDENTIFIED BY string [REPLACE string] [RETAIN CURRENT PASSWORD]
///     | DISCARD OLD PASSWORD | nothing
bool parseUserFunctionForm(IParser::Pos & pos, Expected & expected, const std::shared_ptr<ASTAlterUserQuery> & alter)
{
    const IParser::Pos begin = pos;
    if (parseRegistrationOption(pos, expected, alter))
        return true;
    pos = begin;
    if (ParserKeyword("IDENTIFIED BY").ignore(pos, expected))
    {
        if (!parseStringValue(pos, expected, alter->_user_func_auth_string))
            return false;
        if (ParserKeyword("REPLACE").ignore(pos, expected)
            && !parseStringValue(pos, expected, alter->_user_func_current_auth_string))
            return false;
        if (ParserKeyword("RETAIN CURRENT PASSWORD").ignore(pos, expected))
            alter->_user_func_retain_current_pwd = true;
    }
    else if (ParserKeyword("DISCARD OLD PASSWORD").ignore(pos, expected))
        alter->_user_func_discard_old_pwd = true;
    return true;
}

/// (after DEFAULT ROLE) NONE | ALL | roles
void parseAlterDefaultRole(IParser::Pos & pos, Expected & expected, ASTAlterUserQuery & alter)
{
    if (ParserKeyword("NONE").ignore(pos, expected))
        alter._role_type = ASTAlterUserQuery::R_None;
    else if (ParserKeyword("ALL").ignore(pos, expected))
        alter._role_type = ASTAlterUserQuery::R_All;
    else
    {
        alter._role_type = ASTAlterUserQuery::R_Other;
        parseUserOrRoleList(pos, expected, alter._role_list, true);
    }
}

/// [user DEFAULT ROLE ... | user registration]: a user read for neither is
/// kept in `_user`, and the position goes back before it.
void parseSingleUserForm(IParser::Pos & pos, Expected & expected, const std::shared_ptr<ASTAlterUserQuery> & alter)
{
    const IParser::Pos begin = pos;
    if (!ParserUserOrRoleQuery(false).parse(pos, alter->_user, expected))
        return;
    if (ParserKeyword("DEFAULT ROLE").ignore(pos, expected))
        parseAlterDefaultRole(pos, expected, *alter);
    else if (!parseRegistrationOption(pos, expected, alter))
        pos = begin;
}

}

/// factor (INITIATE REGISTRATION | FINISH REGISTRATION SET CHALLENGE_RESPONSE AS string | UNREGISTER)
bool parseRegistrationOption(IParser::Pos & pos, Expected & expected,
                             const std::shared_ptr<ASTAlterUserQuery> & alter_user)
{
    using A = ASTAlterUserQuery;
    const IParser::Pos begin = pos;
    int factor = 0;
    if (!parserFactor(pos, expected, factor))
    {
        pos = begin;
        return false;
    }
    const bool second = factor == 2;
    if (ParserKeyword("INITIATE REGISTRATION").ignore(pos, expected))
        alter_user->_reg_type = second ? A::R_2InitialReg : A::R_3InitialReg;
    else if (ParserKeyword("FINISH REGISTRATION SET CHALLENGE_RESPONSE AS").ignore(pos, expected))
    {
        if (!parseStringValue(pos, expected, alter_user->_reg_auth_string))
            return false;
        alter_user->_reg_type = second ? A::R_2FinishReg : A::R_3FinishReg;
    }
    else if (ParserKeyword("UNREGISTER").ignore(pos, expected))
        alter_user->_reg_type = second ? A::R_2Unregister : A::R_3Unregister;
    else
        return false;
    return true;
}

/// CREATE USER [IF NOT EXISTS] user_auths [DEFAULT ROLE roles] clauses
bool ParserCreateUserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("CREATE USER").ignore(pos, expected))
        return false;
    auto create = std::make_shared<ASTCreateUserQuery>();
    if (ParserKeyword("IF NOT EXISTS").ignore(pos, expected))
        create->_if_not_exists = true;
    parseUserAuthList(pos, expected, create->_user_auth_list, true);
    if (ParserKeyword("DEFAULT ROLE").ignore(pos, expected))
        parseUserOrRoleList(pos, expected, create->_role_list, true);
    if (!parseAccountClauses(pos, expected, *create))
        return false;
    node = std::move(create);
    return true;
}

/// ALTER USER [IF EXISTS] (USER() ... | [single-user form] user_auths clauses)
bool ParserAlterUserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("ALTER USER").ignore(pos, expected))
        return false;
    auto alter = std::make_shared<ASTAlterUserQuery>();
    if (ParserKeyword("IF EXISTS").ignore(pos, expected))
        alter->_if_exists = true;

    if (atUserFunction(pos))
    {
        ++pos;
        ++pos;
        if (!ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
            return false;
        alter->_is_user_function = true;
        if (!parseUserFunctionForm(pos, expected, alter))
            return false;
        node = std::move(alter);
        return true;
    }

    parseSingleUserForm(pos, expected, alter);
    parseUserAuthList(pos, expected, alter->_user_auth_list, false);
    if (!parseAccountClauses(pos, expected, *alter))
        return false;
    node = std::move(alter);
    return true;
}

}
