/*
 * Holds number readers that accept a literal only when it fits an unsigned count or a signed
 * 64-bit value, the option rows of database statements, and two lookup helpers that turn a word or
 * a keyword match into an index.
 */
#include "parser/mysql/parser_definition_helpers.h"

#include <limits>

#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_table_options.h"

namespace vexo::sql::myparser
{

namespace
{

/// The value of a number literal read at `pos`, or nothing.
const FieldVal * readNumber(IParser::Pos & pos, Expected & expected, ASTPtr & node)
{
    if (!ParserNumber().parse(pos, node, expected))
        return nullptr;
    // The pointer refers into the literal held by `node`, so callers keep `node` alive for as long
    // as they read the value.
    return &node->Cast<ASTLiteral>()._value;
}

}

bool parseCount(IParser::Pos & pos, Expected & expected, UInt64 & count)
{
    ASTPtr node;
    const FieldVal * value = readNumber(pos, expected, node);
    if (!value)
        return false;
    // An unsigned value is taken as is, a signed one only when not negative (-3 fails), and any
    // other field type, such as a fraction, fails.
    if (value->getType() == FieldVal::Types::UInt64)
        count = value->get<UInt64>();
    else if (value->getType() == FieldVal::Types::Int64 && value->get<Int64>() >= 0)
        count = static_cast<UInt64>(value->get<Int64>());
    else
        return false;
    return true;
}

bool parseSignedInteger(IParser::Pos & pos, Expected & expected, Int64 & value)
{
    ASTPtr node;
    const FieldVal * number = readNumber(pos, expected, node);
    if (!number)
        return false;
    // An unsigned literal is accepted up to the Int64 maximum: 9223372036854775807 converts,
    // 9223372036854775808 fails.
    if (number->getType() == FieldVal::Types::Int64)
        value = number->get<Int64>();
    else if (number->getType() == FieldVal::Types::UInt64
             && number->get<UInt64>() <= static_cast<UInt64>(std::numeric_limits<Int64>::max()))
        value = static_cast<Int64>(number->get<UInt64>());
    else
        return false;
    return true;
}

OptionDescribes databaseOptionRows()
{
    // Unlike the table rows, this builds a fresh table with new parsers on every call.
    return {
        {"DEFAULT CHARACTER SET", "character_set", std::make_shared<ParserCharsetOrCollateName>()},
        {"CHARACTER SET", "character_set", std::make_shared<ParserCharsetOrCollateName>()},
        {"DEFAULT COLLATE", "collate", std::make_shared<ParserCharsetOrCollateName>()},
        {"COLLATE", "collate", std::make_shared<ParserCharsetOrCollateName>()},
        {"DEFAULT ENCRYPTION", "encryption", std::make_shared<ParserStringLiteral>()},
        {"ENCRYPTION", "encryption", std::make_shared<ParserStringLiteral>()},
    };
}

int indexOfWord(const String & word, std::initializer_list<const char *> words)
{
    int index = 0;
    for (const char * candidate : words)
    {
        if (word == candidate)
            return index;
        ++index;
    }
    return -1;
}

// Every keyword is tried even after a match, so with RESTRICT, CASCADE the input CASCADE gives 1,
// RESTRICT CASCADE also gives 1, and CASCADE RESTRICT gives 1 while leaving RESTRICT unread.
int lastMatchingKeyword(IParser::Pos & pos, Expected & expected, std::initializer_list<StaticText> words)
{
    int last = -1;
    int index = 0;
    for (const StaticText & word : words)
    {
        if (keyword(word, pos, expected))
            last = index;
        ++index;
    }
    return last;
}

}
