/*
 * Implements the shared grammar pieces. Comma-separated name lists are built on parseCommaList,
 * and single-literal readers return the parsed value through an out parameter. There is also an
 * optional equals sign, factories for the value parsers used in option rows, and parseOptionTable,
 * which runs the declared-option parser over a table of rows.
 */
#include "parser/mysql/statement_pieces.h"

#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"

namespace vexo::sql::myparser
{

/// name [, name ...] where name is identifier[.identifier ...]
bool parseCompoundNameList(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // The trailing false is forwarded to ParserCompoundIdentifier's constructor.
    return parseCommaList<ParserCompoundIdentifier>(pos, node, expected, false);
}

/// identifier [, identifier ...]
bool parseSimpleNameList(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCommaList<ParserIdentifier>(pos, node, expected, false, false);
}

/// string_literal
bool parseStringValue(IParser::Pos & pos, Expected & expected, String & value)
{
    // The start position is saved because a literal that parsed but is not a string must leave pos
    // where it began.
    IParser::Pos begin = pos;
    ASTPtr node;
    if (!ParserStringLiteral().parse(pos, node, expected))
        return false;
    const auto & literal = node->Cast<ASTLiteral>()._value;
    if (literal.getType() != FieldVal::Types::String)
    {
        pos = begin;
        return false;
    }
    value = literal.get<String>();
    return true;
}

/// unsigned_integer
bool parseUnsignedValue(IParser::Pos & pos, Expected & expected, UInt64 & value)
{
    ASTPtr node;
    if (!ParserUnsignedInteger().parse(pos, node, expected))
        return false;
    value = node->Cast<ASTLiteral>()._value.safeGet<UInt64>();
    return true;
}

/// [=]
void skipOptionalEquals(IParser::Pos & pos, Expected & expected)
{
    ParserToken(TokenType::Equals).ignore(pos, expected);
}

std::shared_ptr<IParser> flagValue()
{
    // A flag option has no value text: this parser succeeds without reading a value token.
    return std::make_shared<ParserAlwaysTrue>();
}

std::shared_ptr<IParser> textValue()
{
    return std::make_shared<ParserStringLiteral>();
}

std::shared_ptr<IParser> unsignedValue()
{
    return std::make_shared<ParserUnsignedInteger>();
}

std::shared_ptr<IParser> nameValue()
{
    return std::make_shared<ParserIdentifier>(false, false);
}

/// option [[,] option ...]
bool parseOptionTable(IParser::Pos & pos, ASTPtr & node, Expected & expected, const OptionDescribes & rows)
{
    return ParserDeclareOptionImpl<true>(&rows, OptionCommas::Consumed).parse(pos, node, expected);
}

}
