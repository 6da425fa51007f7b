/*
 * Parses GRANT and REVOKE into their nodes. Each statement picks one of three forms: PROXY, a
 * privilege list on a level, or a role list, taking the privilege form when the words at the start
 * form a privilege name. Privilege names are gathered by readPrivilegeWords, which joins bare
 * words until ON, TO, FROM or a non-word token; ParserPrivOrColumnQuery adds a column list and
 * ParserPrivLevelQuery reads the db.table level. The grantee and AS helpers fill an ASTGrantQuery
 * in place.
 */
#include "parser/mysql/statement_pieces.h"
#include "parser/mysql/parser_grant_query.h"

#include <strings.h>

#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/ast_grant_query.h"
#include "parser/mysql/parser_user_or_role_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

bool tokenIs(const Token & token, std::string_view word)
{
    // Case-insensitive whole-token match: the length check first means ON matches on but not ONLY.
    return token.size() == word.size() && strncasecmp(token._begin, word.data(), word.size()) == 0;
}

/// Whether the privilege list at `pos` starts with a privilege name (exact
/// case); otherwise the statement names roles. Never moves.
bool startsWithPrivilege(IParser::Pos pos)
{
    // `pos` is a copy, so reading the words here leaves the caller's position where it was.
    return isPrivilegeKeyword(readPrivilegeWords(pos));
}

/// privilege_or_column { ',' privilege_or_column }, possibly empty
bool parsePrivilegeList(IParser::Pos & pos, Expected & expected, ASTPtr & out)
{
    return parseCommaList<ParserPrivOrColumnQuery>(pos, out, expected);
}

/// [TABLE] [FUNCTION] [PROCEDURE] level: the last object word given wins.
bool parseObjectAndLevel(IParser::Pos & pos, Expected & expected, AccountObjectType & type, ASTPtr & level)
{
    // Each object word is checked once in this order and overwrites the type, so TABLE FUNCTION
    // gives P_Function; with none the caller's type is kept.
    if (ParserKeyword("TABLE").ignore(pos, expected))
        type = P_Table;
    if (ParserKeyword("FUNCTION").ignore(pos, expected))
        type = P_Function;
    if (ParserKeyword("PROCEDURE").ignore(pos, expected))
        type = P_Procedure;
    return ParserPrivLevelQuery().parse(pos, level, expected);
}

/// '*' or identifier, into star or name.
bool parseLevelPart(IParser::Pos & pos, Expected & expected, bool & star, String & name)
{
    // A star sets only the flag and leaves `name` untouched; a name leaves the flag untouched.
    if (ParserToken(TokenType::Asterisk).ignore(pos, expected))
    {
        star = true;
        return true;
    }
    ASTPtr identifier;
    if (!ParserIdentifier(false, false).parse(pos, identifier, expected))
        return false;
    name = getIdentifierName(identifier);
    return true;
}

/// AS name [WITH ROLE (DEFAULT | NONE | ALL EXCEPT roles | ALL | roles)]
bool parseGrantAs(IParser::Pos & pos, Expected & expected, ASTGrantQuery & grant)
{
    ASTPtr name;
    if (!ParserIdentifier(false, false).parse(pos, name, expected))
        return false;
    grant._as_user = getIdentifierName(name);
    // Reset to R_None so that AS name without WITH ROLE records no role choice.
    grant._as_role_type = ASTGrantQuery::R_None;
    if (!ParserKeyword("WITH ROLE").ignore(pos, expected))
        return true;
    // ALL EXCEPT must be tried before ALL, since ALL would match its first word and leave EXCEPT
    // to be read as a role; any other word starts a role name list (R_Name).
    if (ParserKeyword("DEFAULT").ignore(pos, expected))
        grant._as_role_type = ASTGrantQuery::R_Default;
    else if (ParserKeyword("NONE").ignore(pos, expected))
        grant._as_role_type = ASTGrantQuery::R_None;
    else if (ParserKeyword("ALL EXCEPT").ignore(pos, expected))
    {
        grant._as_role_type = ASTGrantQuery::R_All;
        parseUserOrRoleList(pos, expected, grant._as_role_list, true);
    }
    else if (ParserKeyword("ALL").ignore(pos, expected))
        grant._as_role_type = ASTGrantQuery::R_All;
    else
    {
        grant._as_role_type = ASTGrantQuery::R_Name;
        parseUserOrRoleList(pos, expected, grant._as_role_list, true);
    }
    return true;
}

/// TO users [WITH GRANT OPTION]
bool parseGrantees(IParser::Pos & pos, Expected & expected, ASTGrantQuery & grant)
{
    // TO is required in every GRANT form; WITH GRANT OPTION only sets a flag.
    if (!ParserKeyword("TO").ignore(pos, expected))
        return false;
    parseUserOrRoleList(pos, expected, grant._user_or_role, false);
    if (ParserKeyword("WITH GRANT OPTION").ignore(pos, expected))
        grant._with_grant_option = true;
    return true;
}

/// privileges ON [object] level TO users [WITH GRANT OPTION] [AS ...]
bool parseGrantPrivileges(IParser::Pos & pos, Expected & expected, ASTGrantQuery & grant)
{
    // The kind is set before anything is read; ON, a level and TO must follow the privilege list,
    // and AS is optional.
    grant._type = ASTGrantQuery::G_Privilege;
    parsePrivilegeList(pos, expected, grant._priv_list);
    if (!ParserKeyword("ON").ignore(pos, expected)
        || !parseObjectAndLevel(pos, expected, grant._object_type, grant._priv_level)
        || !parseGrantees(pos, expected, grant))
        return false;
    // AS makes the rest of the statement the AS clause, and its result becomes the rule's result.
    if (ParserKeyword("AS").ignore(pos, expected))
        return parseGrantAs(pos, expected, grant);
    return true;
}

/// ON user: the proxied user of the PROXY form.
bool parseProxy(IParser::Pos & pos, Expected & expected, ASTPtr & proxied)
{
    if (!ParserKeyword("ON").ignore(pos, expected))
        return false;
    // One user follows ON, stored in the node's role list.
    return ParserUserOrRoleQuery(false).parse(pos, proxied, expected);
}

}

bool IsOneOfPrivilegeTypeWord(IParser::Pos & pos)
{
    const Token & token = *pos;
    // Any bare word other than ON, TO or FROM continues a privilege name; a bracket or comma stops
    // it.
    return token._type == TokenType::BareWord && !tokenIs(token, "ON") && !tokenIs(token, "TO")
        && !tokenIs(token, "FROM");
}

String readPrivilegeWords(IParser::Pos & pos)
{
    String words;
    // Past the end there is nothing to read, and the empty result makes ParserPrivOrColumnQuery
    // fail.
    if (!pos.isValid())
        return words;
    // The first token is taken whatever its type; only the following ones must pass
    // IsOneOfPrivilegeTypeWord. CREATE TEMPORARY TABLES ON db.* gives CREATE TEMPORARY TABLES and
    // stops at ON.
    words.assign(pos->_begin, pos->_end);
    ++pos;
    while (IsOneOfPrivilegeTypeWord(pos))
    {
        words += ' ';
        words.append(pos->_begin, pos->_end);
        ++pos;
    }
    return words;
}

/// privilege_words [ '(' [column {',' column}] ')' ]
bool ParserPrivOrColumnQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto result = std::make_shared<ASTPrivColumn>();
    result->_privilege = readPrivilegeWords(pos);
    if (result->_privilege.empty())
        return false;

    // A bracket right after the name gives a column list: SELECT (a, b) yields privilege SELECT
    // with columns a and b; the closing bracket is required.
    if (ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
    {
        ASTPtr columns;
        if (!parseSimpleNameList(pos, columns, expected))
            return false;
        for (const auto & column : columns->Cast<ASTExpressionList>()._children)
            result->_column_names.push_back(getIdentifierName(column));
        if (!ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
            return false;
    }
    node = std::move(result);
    return true;
}

/// ('*' | identifier) [ '.' ('*' | identifier) ]
bool ParserPrivLevelQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto result = std::make_shared<ASTPrivLevel>();
    if (!parseLevelPart(pos, expected, result->_db_star, result->_dt_name))
        return false;
    // _name_size counts the parts written: * gives 1 with _db_star set, db.* gives 2 with _dt_name
    // db and _tr_star set, db.t gives 2 with both names.
    result->_name_size = 1;
    if (ParserToken(TokenType::Dot).ignore(pos, expected))
    {
        result->_name_size = 2;
        if (!parseLevelPart(pos, expected, result->_tr_star, result->_tr_name))
            return false;
    }
    node = std::move(result);
    return true;
}

/// GRANT (PROXY ON user TO users [WITH GRANT OPTION] | privileges ... | roles TO users [WITH GRANT OPTION])
bool ParserGrantQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("GRANT").ignore(pos, expected))
        return false;

    auto grant = std::make_shared<ASTGrantQuery>();
    // PROXY is checked first as a keyword; otherwise the look-ahead decides between privileges and
    // roles, so GRANT r1 TO u1 takes the role form when r1 is not a privilege name.
    if (ParserKeyword("PROXY").ignore(pos, expected))
    {
        grant->_type = ASTGrantQuery::G_Proxy;
        if (!parseProxy(pos, expected, grant->_role_list) || !parseGrantees(pos, expected, *grant))
            return false;
    }
    else if (startsWithPrivilege(pos))
    {
        if (!parseGrantPrivileges(pos, expected, *grant))
            return false;
    }
    else
    {
        grant->_type = ASTGrantQuery::G_Role;
        parseUserOrRoleList(pos, expected, grant->_role_list, true);
        if (!parseGrantees(pos, expected, *grant))
            return false;
    }
    node = std::move(grant);
    return true;
}

/// REVOKE (PROXY ON user FROM users | privileges [ON [object] level] FROM users | roles FROM users)
bool ParserRevokeQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("REVOKE").ignore(pos, expected))
        return false;

    auto revoke = std::make_shared<ASTRevokeQuery>();
    if (ParserKeyword("PROXY").ignore(pos, expected))
    {
        revoke->_revoke_type = ASTRevokeQuery::R_Proxy;
        if (!parseProxy(pos, expected, revoke->_role_list))
            return false;
    }
    else if (startsWithPrivilege(pos))
    {
        revoke->_revoke_type = ASTRevokeQuery::R_Privilege;
        parsePrivilegeList(pos, expected, revoke->_priv_list);
        // ON is optional when revoking privileges; the rule only fails when ON is given but no
        // level follows it.
        if (ParserKeyword("ON").ignore(pos, expected)
            && !parseObjectAndLevel(pos, expected, revoke->_object_type, revoke->_priv_level))
            return false;
    }
    else
    {
        revoke->_revoke_type = ASTRevokeQuery::R_Role;
        parseUserOrRoleList(pos, expected, revoke->_role_list, true);
    }

    // Unlike GRANT, every form ends with one shared FROM and user list, read after the branch.
    if (!ParserKeyword("FROM").ignore(pos, expected))
        return false;
    parseUserOrRoleList(pos, expected, revoke->_user_or_role, false);
    node = std::move(revoke);
    return true;
}

}
