#pragma once

#include <memory>

#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/iparser_base.h"
#include "parser/mysql/statement_pieces.h"

/// Small pieces shared by the statement grammars of stored-program bodies.

namespace vexo::sql::myparser
{

/// separator: the token that ends a statement of a body.
inline bool readSeparator(IParser::Pos & pos, Expected & expected, TokenType separator)
{
    return ParserToken(separator).ignore(pos, expected);
}

/// unsigned_integer: its value cut to the low 32 bits (error codes, condition numbers).
inline bool parseUnsigned32(IParser::Pos & pos, Expected & expected, UInt32 & value)
{
    UInt64 wide = 0;
    if (!parseUnsignedValue(pos, expected, wide))
        return false;
    value = static_cast<UInt32>(wide);
    return true;
}

/// keyword name separator: the one-part name into the `name` field of a new
/// Node (OPEN and CLOSE of a cursor, ITERATE and LEAVE of a label).
template <typename Node>
bool parseKeywordNameStatement(IParser::Pos & pos, ASTPtr & node, Expected & expected, TokenType separator,
                               StaticText keyword, String Node::*name)
{
    if (!readKeyword(pos, expected, keyword))
        return false;
    auto stmt = std::make_shared<Node>();
    ASTPtr identifier;
    if (!ParserIdentifier(false, false).parse(pos, identifier, expected)
        || !tryGetIdentifierNameInto(identifier, (*stmt).*name) || !readSeparator(pos, expected, separator))
        return false;
    node = std::move(stmt);
    return true;
}

}
