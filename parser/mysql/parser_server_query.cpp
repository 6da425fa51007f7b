/*
 * Parses CREATE, ALTER and DROP SERVER into their AST nodes. CREATE and ALTER share
 * parseServerOptions, which requires the OPTIONS keyword and parentheses around a comma list of
 * ParserServerOption elements. Each element is read from a table of option keywords through
 * parseOptionTable. DROP reads only an optional IF EXISTS and the server name.
 */
#include "parser/mysql/parser_server_query.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_server_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// OPTIONS ( [option, ...] )
bool parseServerOptions(IParser::Pos & pos, Expected & expected, ASTPtr & options)
{
    // The steps are joined by && and stop at the first one that fails. So a missing OPTIONS
    // keyword, either bracket, or a failed list makes the caller fail.
    return readKeyword(pos, expected, "OPTIONS") && ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected)
        && parseCommaList<ParserServerOption>(pos, options, expected)
        && ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
}

}

/// CREATE SERVER name FOREIGN DATA WRAPPER wrapper OPTIONS ([option, ...])
bool ParserCreateServerQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "CREATE SERVER"))
        return false;
    auto server = std::make_shared<ASTCreateServer>();
    // The parts must appear in this fixed order: server name, FOREIGN DATA WRAPPER, wrapper name,
    // options.
    if (!ParserSqlCommonName(pos, expected, server->_server_name, false)
        || !readKeyword(pos, expected, "FOREIGN DATA WRAPPER")
        || !ParserSqlCommonName(pos, expected, server->_wrapper_name, false)
        || !parseServerOptions(pos, expected, server->_options))
        return false;
    node = std::move(server);
    return true;
}

/// ALTER SERVER name OPTIONS ([option, ...])
bool ParserAlterServerQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "ALTER SERVER"))
        return false;
    auto server = std::make_shared<ASTAlterServer>();
    // ALTER SERVER has no wrapper clause, and its options block is still required.
    if (!ParserSqlCommonName(pos, expected, server->_server_name, false)
        || !parseServerOptions(pos, expected, server->_options))
        return false;
    node = std::move(server);
    return true;
}

/// DROP SERVER [IF EXISTS] name
bool ParserDropServerQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DROP SERVER"))
        return false;
    auto server = std::make_shared<ASTDropServer>();
    // IF EXISTS is optional and is recorded as a flag before the name.
    server->_if_exists = readKeyword(pos, expected, "IF EXISTS");
    if (!ParserSqlCommonName(pos, expected, server->_server_name, false))
        return false;
    node = std::move(server);
    return true;
}

/// [option [[,] option ...]]
bool ParserServerOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Every option except PORT takes a text value. PORT takes an unsigned number.
    const OptionDescribes rows = {
        {"HOST", "host", textValue()},         {"DATABASE", "database", textValue()}, {"USER", "user", textValue()},
        {"PASSWORD", "password", textValue()}, {"SOCKET", "socket", textValue()},     {"OWNER", "owner", textValue()},
        {"PORT", "port", unsignedValue()},
    };
    // The return value of parseOptionTable is not used, so node holds whatever the table parse
    // left there.
    parseOptionTable(pos, node, expected, rows);
    return true;
}

}
