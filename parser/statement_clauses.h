#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/iparser_base.h"

/// Clause readers shared by the table-reference, INSERT, DELETE and UPDATE
/// rules. Like every reader that is not a rule they restore nothing on
/// failure; the calling rule's parse does.

namespace vexo::sql
{

/// element, element, ...   (possibly empty) into an ASTExpressionList.
bool parseCommaSeparatedList(ParserPtr element, IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// Appends the full name of each identifier of a list node.
void appendIdentifierNames(const ASTPtr & list, std::vector<std::string> & names);

/// ( name, ... ) with an empty list allowed; appends each name.
bool parseBracketedNameList(IParser::Pos & pos, Expected & expected, std::vector<std::string> & names);

/// [WITH element]: after WITH exactly one WITH element must follow.
bool parseOptionalWithElement(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// [WHERE expression]
bool parseOptionalWhere(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// [ORDER BY expression [ASC] [DESC]]; `direction` is left alone without
/// ORDER BY, else set to 0 after ASC and to 1 after DESC (DESC wins).
bool parseOptionalOrderBy(IParser::Pos & pos, Expected & expected, ASTPtr & node, uint8_t & direction);

/// [LIMIT row_count]. A count that does not fit 32 bits throws
/// InternalException instead of wrapping.
bool parseOptionalRowLimit(IParser::Pos & pos, Expected & expected, uint32_t & row_count);

}
