#pragma once

#include <memory>

#include "base/types.h"
#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/iparser_base.h"
#include "parser/mysql/parser_declare_option.h"

/// Small pieces shared by the administration statement grammars: comma lists,
/// name lists, plain string and number values, the optional "=" and the value
/// parsers and reader of their option tables.

namespace vexo::sql::myparser
{

/// element [, element ...] with `Element` built from `args`; an empty list is allowed.
template <typename Element, typename... Args>
bool parseCommaList(IParser::Pos & pos, ASTPtr & node, Expected & expected, Args &&... args)
{
    ParserList list(std::make_unique<Element>(std::forward<Args>(args)...),
                    std::make_unique<ParserToken>(TokenType::Comma), true, ',');
    return list.parse(pos, node, expected);
}

/// name [, name ...] of dotted names (t or db.t); may be empty.
bool parseCompoundNameList(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// name [, name ...] of one-part names; may be empty.
bool parseSimpleNameList(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// 'text': the value of one string literal. False (nothing read) otherwise.
bool parseStringValue(IParser::Pos & pos, Expected & expected, String & value);

/// 123: the value of one unsigned integer literal.
bool parseUnsignedValue(IParser::Pos & pos, Expected & expected, UInt64 & value);

/// [=]: consumes an equals sign when one is there.
void skipOptionalEquals(IParser::Pos & pos, Expected & expected);

/// Value parsers of option rows.
std::shared_ptr<IParser> flagValue();     /// nothing; UInt64 1
std::shared_ptr<IParser> textValue();     /// a string literal
std::shared_ptr<IParser> unsignedValue(); /// an unsigned integer literal
std::shared_ptr<IParser> nameValue();     /// one identifier

/// option [[,] option ...] over `rows`, in the repeating form, commas taken by the list.
bool parseOptionTable(IParser::Pos & pos, ASTPtr & node, Expected & expected, const OptionDescribes & rows);

/// True when the keyword is there; consumes it then.
inline bool readKeyword(IParser::Pos & pos, Expected & expected, StaticText keyword)
{
    return ParserKeyword(keyword).ignore(pos, expected);
}

}
