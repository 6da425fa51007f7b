/*
 * Reads one account name into an ASTUserOrRole: a string literal or an identifier, then an
 * optional '@' followed by a quoted host, with `_is_role` copied from the parser.
 */
#include "parser/mysql/parser_user_or_role_query.h"

#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/ast_grant_query.h"

namespace vexo::sql::myparser
{

/// user_or_role := (string_literal | identifier) [ '@' string_literal ]
bool ParserUserOrRoleQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto result = std::make_shared<ASTUserOrRole>();
    // The token type picks the branch, so a quoted name never reaches ParserIdentifier.
    if (pos->_type == TokenType::StringLiteral)
    {
        if (!parseStringValue(pos, expected, result->_user_name))
            return false;
    }
    else
    {
        ASTPtr name;
        if (!ParserIdentifier(false, false).parse(pos, name, expected))
            return false;
        result->_user_name = getIdentifierName(name);
    }

    // The '@' is optional, but once it is read a string host must follow; without it the host name
    // stays as constructed.
    if (ParserToken(TokenType::At).ignore(pos, expected) && !parseStringValue(pos, expected, result->_host_name))
        return false;

    result->_is_role = _is_role;
    node = std::move(result);
    return true;
}

}
