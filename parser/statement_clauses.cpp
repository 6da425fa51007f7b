/*
 * Implements the clause readers shared by the statement rules: a comma-list wrapper over
 * ParserList, extraction of identifier names, and the optional WITH, WHERE, ORDER BY and LIMIT
 * readers. Each optional reader returns true without consuming anything when its leading keyword
 * is absent, and false when the keyword is present but what follows fails to parse.
 */
#include "parser/statement_clauses.h"

#include <limits>

#include "common/exception.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/parser_with_element.h"

namespace vexo::sql
{

bool parseCommaSeparatedList(ParserPtr element, IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserList(std::move(element), std::make_unique<ParserToken>(TokenType::Comma), true, ',')
        .parse(pos, node, expected);
}

void appendIdentifierNames(const ASTPtr & list, std::vector<std::string> & names)
{
    // Pushes one entry per child, in order. A child that is not an identifier still pushes an
    // entry: whatever tryGetIdentifierNameInto leaves in the fresh String.
    for (const auto & child : list->Cast<ASTExpressionList>()._children)
    {
        String name;
        tryGetIdentifierNameInto(child.get(), name);
        names.push_back(std::move(name));
    }
}

bool parseBracketedNameList(IParser::Pos & pos, Expected & expected, std::vector<std::string> & names)
{
    ASTPtr list;
    // Names are appended only after the closing bracket has been read, so a failed list leaves
    // names as it was.
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected)
        || !parseCommaSeparatedList(std::make_unique<ParserIdentifier>(false, false), pos, list, expected)
        || !ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
        return false;
    appendIdentifierNames(list, names);
    return true;
}

bool parseOptionalWithElement(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // Without WITH this returns true and leaves node as it was, so callers treat an absent clause
    // as success.
    if (!parseKeyword(pos, "WITH", expected))
        return true;
    return ParserWithElement().parse(pos, node, expected);
}

bool parseOptionalWhere(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!parseKeyword(pos, "WHERE", expected))
        return true;
    return ParserExpression(false).parse(pos, node, expected);
}

bool parseOptionalOrderBy(IParser::Pos & pos, Expected & expected, ASTPtr & node, uint8_t & direction)
{
    // ORDER BY takes exactly one expression here, not a list; a following comma is left for the
    // caller.
    if (!parseKeyword(pos, "ORDER BY", expected))
        return true;
    if (!ParserExpression(false).parse(pos, node, expected))
        return false;
    // Both checks run in turn, so ORDER BY x ASC DESC sets 0, then 1, and ends with 1.
    if (parseKeyword(pos, "ASC", expected))
        direction = 0;
    if (parseKeyword(pos, "DESC", expected))
        direction = 1;
    return true;
}

bool parseOptionalRowLimit(IParser::Pos & pos, Expected & expected, uint32_t & row_count)
{
    if (!parseKeyword(pos, "LIMIT", expected))
        return true;

    ASTPtr number;
    if (!ParserUnsignedInteger().parse(pos, number, expected))
        return false;

    // LIMIT 4294967295 fits in 32 bits; LIMIT 4294967296 throws below instead of becoming 0.
    const UInt64 value = number->Cast<ASTLiteral>()._value.safeGet<UInt64>();
    if (value > std::numeric_limits<uint32_t>::max())
        throw InternalException("LIMIT row count %s is out of range", std::to_string(value));
    row_count = static_cast<uint32_t>(value);
    return true;
}

}
