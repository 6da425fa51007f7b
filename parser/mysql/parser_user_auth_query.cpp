/*
 * Parses the authentication part for one user in CREATE USER and ALTER USER into an
 * ASTUserAuthQuery. ParserUserAuthQuery reads the user, then either IDENTIFIED with AND-joined
 * methods or, in ALTER only, an ADD, MODIFY or DROP of factors or DISCARD OLD PASSWORD. Each
 * method fills one AuthOption, whose secret is a string literal or the RANDOM PASSWORD flag. The
 * factor clauses accept only factors 2 and 3. The _is_create flag narrows the grammar: it turns
 * off REPLACE, RETAIN CURRENT PASSWORD and the ALTER-only clauses.
 */
#include "parser/mysql/parser_user_auth_query.h"

#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/parser_user_or_role_query.h"

namespace vexo::sql::myparser
{

namespace
{

/// RANDOM PASSWORD | string
bool parseSecret(IParser::Pos & pos, Expected & expected, AuthOption & method)
{
    // RANDOM PASSWORD is tried first and only sets the flag; otherwise a string literal is
    // required.
    if (ParserKeyword("RANDOM PASSWORD").ignore(pos, expected))
    {
        method._randow_pwd = true;
        return true;
    }
    return parseStringValue(pos, expected, method._auth_string);
}

/// (after BY) secret [REPLACE string] [RETAIN CURRENT PASSWORD], the last two in ALTER USER only
bool parseBySecret(IParser::Pos & pos, Expected & expected, AuthOption & method, bool is_create)
{
    if (!parseSecret(pos, expected, method))
        return false;
    // CREATE USER stops after the secret, so REPLACE and RETAIN CURRENT PASSWORD are never read
    // for it.
    if (is_create)
        return true;
    // REPLACE must be followed by a string, stored as the current secret; REPLACE with no string
    // fails the method.
    if (ParserKeyword("REPLACE").ignore(pos, expected) && !parseStringValue(pos, expected, method._current_auth_string))
        return false;
    if (ParserKeyword("RETAIN CURRENT PASSWORD").ignore(pos, expected))
        method._retain_current_pwd = true;
    return true;
}

/// string | identifier
bool parsePluginName(IParser::Pos & pos, Expected & expected, String & plugin)
{
    // A string-literal token is read as the plugin name; any other token must parse as a plain
    // identifier.
    if (pos->_type == TokenType::StringLiteral)
        return parseStringValue(pos, expected, plugin);
    ASTPtr name;
    if (!ParserIdentifier(false, false).parse(pos, name, expected))
        return false;
    plugin = getIdentifierName(name);
    return true;
}

/// (after INITIAL AUTHENTICATION IDENTIFIED) [BY secret | WITH string AS string]
bool parseInitialAuthentication(IParser::Pos & pos, Expected & expected, AuthOption & method)
{
    if (ParserKeyword("BY").ignore(pos, expected))
        return parseSecret(pos, expected, method);
    if (ParserKeyword("WITH").ignore(pos, expected))
        return parseStringValue(pos, expected, method._init_auth_plugin) && ParserKeyword("AS").ignore(pos, expected)
            && parseStringValue(pos, expected, method._auth_string);
    // INITIAL AUTHENTICATION IDENTIFIED followed by neither BY nor WITH is accepted and leaves the
    // method unchanged.
    return true;
}

/// BY secret ... | WITH plugin (BY secret ... | AS string | INITIAL AUTHENTICATION IDENTIFIED ...)
bool parseAuthMethod(IParser::Pos & pos, Expected & expected, AuthOption & method, bool is_create)
{
    if (ParserKeyword("BY").ignore(pos, expected))
        return parseBySecret(pos, expected, method, is_create);
    // Without BY, the method must begin with WITH and a plugin name.
    if (!ParserKeyword("WITH").ignore(pos, expected) || !parsePluginName(pos, expected, method._auth_plugin))
        return false;
    if (ParserKeyword("BY").ignore(pos, expected))
        return parseBySecret(pos, expected, method, is_create);
    if (ParserKeyword("AS").ignore(pos, expected))
        return parseStringValue(pos, expected, method._auth_string);
    if (ParserKeyword("INITIAL AUTHENTICATION IDENTIFIED").ignore(pos, expected))
        return parseInitialAuthentication(pos, expected, method);
    // A plugin followed by none of BY, AS or INITIAL AUTHENTICATION IDENTIFIED is rejected.
    return false;
}

/// IDENTIFIED (BY secret | WITH string [AS string | BY secret])
bool parseFactorMethod(IParser::Pos & pos, Expected & expected, AuthOption & method)
{
    if (!ParserKeyword("IDENTIFIED").ignore(pos, expected))
        return false;
    if (ParserKeyword("BY").ignore(pos, expected))
        return parseSecret(pos, expected, method);
    // Here the plugin must be a string literal, unlike in parsePluginName. A plugin with neither
    // AS nor BY after it is accepted.
    if (!ParserKeyword("WITH").ignore(pos, expected) || !parseStringValue(pos, expected, method._auth_plugin))
        return false;
    if (ParserKeyword("AS").ignore(pos, expected))
        return parseStringValue(pos, expected, method._auth_string);
    if (ParserKeyword("BY").ignore(pos, expected))
        return parseSecret(pos, expected, method);
    return true;
}

/// n FACTOR [DROP n FACTOR], the first DROP already read
bool parseDropFactors(IParser::Pos & pos, Expected & expected, std::vector<int32_t> & factors)
{
    int factor = 0;
    if (!parserFactor(pos, expected, factor))
        return false;
    factors.push_back(factor);
    // At most two factors are read. For example, "DROP 2 FACTOR DROP 3 FACTOR" gives _drop_factor
    // {2, 3}, and a third DROP is left unread.
    if (!ParserKeyword("DROP").ignore(pos, expected))
        return true;
    if (!parserFactor(pos, expected, factor))
        return false;
    factors.push_back(factor);
    return true;
}

/// The clauses that only ALTER USER allows after a user.
bool parseAlterOnlyClause(IParser::Pos & pos, Expected & expected, const std::shared_ptr<ASTUserAuthQuery> & user_auth)
{
    if (ParserKeyword("ADD").ignore(pos, expected))
        return parserFactorAuthOption(pos, expected, user_auth, true);
    if (ParserKeyword("MODIFY").ignore(pos, expected))
        return parserFactorAuthOption(pos, expected, user_auth, false);
    if (ParserKeyword("DROP").ignore(pos, expected))
        return parseDropFactors(pos, expected, user_auth->_drop_factor);
    if (ParserKeyword("DISCARD OLD PASSWORD").ignore(pos, expected))
    {
        user_auth->_discard_old_pwd = true;
        return true;
    }
    // None of the ALTER-only clauses matched.
    return false;
}

}

/// number FACTOR
bool parserFactor(IParser::Pos & pos, Expected & expected, int & num)
{
    int32_t value = 0;
    if (!parseInt32Value(pos, expected, value))
        return false;
    num = value;
    // Only 2 and 3 are accepted. `num` is written before the check, so for 4 it holds 4 even
    // though the call fails.
    if (num != 2 && num != 3)
        return false;
    return ParserKeyword("FACTOR").ignore(pos, expected);
}

/// method { AND method }
bool parserAuthOptions(IParser::Pos & pos, AuthOptions & auth_options, bool is_create, Expected expected)
{
    // Methods are gathered locally and appended only after all of them parse, so a failing method
    // leaves auth_options unchanged.
    AuthOptions methods;
    do
    {
        AuthOption method;
        if (!parseAuthMethod(pos, expected, method, is_create))
            return false;
        methods.push_back(std::move(method));
    } while (ParserKeyword("AND").ignore(pos, expected));

    auth_options.insert(auth_options.end(), std::make_move_iterator(methods.begin()),
                        std::make_move_iterator(methods.end()));
    return true;
}

/// factor IDENTIFIED ... { (ADD | MODIFY) factor IDENTIFIED ... }
bool parserFactorAuthOption(IParser::Pos & pos, Expected & expected,
                            const std::shared_ptr<ASTUserAuthQuery> & user_auth, bool is_add)
{
    AuthOptions & methods = is_add ? user_auth->_add_factor_auth_option : user_auth->_modify_factor_auth_option;
    ParserKeyword add_keyword("ADD");
    ParserKeyword modify_keyword("MODIFY");
    // Only the keyword that opened the clause continues the loop. "ADD 2 FACTOR ... ADD 3 FACTOR
    // ..." fills one list, while MODIFY after ADD ends the loop and is left unread.
    IParser & again = is_add ? static_cast<IParser &>(add_keyword) : modify_keyword;
    while (true)
    {
        const IParser::Pos begin = pos;
        int factor = 0;
        if (!parserFactor(pos, expected, factor))
        {
            // When no valid factor follows, pos is rewound to just before the factor, which is
            // still after any ADD or MODIFY already consumed.
            pos = begin;
            return false;
        }
        AuthOption method;
        // A bad IDENTIFIED clause fails without rewinding, and methods pushed in earlier rounds
        // stay in the list.
        if (!parseFactorMethod(pos, expected, method))
            return false;
        methods.push_back(std::move(method));
        if (!again.ignore(pos, expected))
            return true;
    }
}

/// user (IDENTIFIED methods | ADD ... | MODIFY ... | DROP ... | DISCARD OLD PASSWORD)
bool ParserUserAuthQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto user_auth = std::make_shared<ASTUserAuthQuery>();
    if (!ParserUserOrRoleQuery(false).parse(pos, user_auth->_user, expected))
        return false;

    if (ParserKeyword("IDENTIFIED").ignore(pos, expected))
    {
        if (!parserAuthOptions(pos, user_auth->_auth_options, _is_create, expected))
            return false;
        // ALTER accepts exactly one method. For example, "IDENTIFIED BY 'a' AND WITH p AS 'x'"
        // passes for CREATE but is rejected for ALTER.
        if (!_is_create && user_auth->_auth_options.size() != 1)
            return false;
    }
    else if (_is_create || !parseAlterOnlyClause(pos, expected, user_auth))
        return false;

    // `node` is set only when the whole clause parsed.
    node = std::move(user_auth);
    return true;
}

}
