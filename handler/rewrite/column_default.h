#pragma once

#include "handler/rewrite/corvane_text.h"
#include "parser/iast.h"

/// DEFAULT and ON UPDATE values of a column as corvane text.

namespace corvane
{

/// Appends "DEFAULT value" for the value node of a column's DEFAULT.
/// Strings are written from their decoded value, and so is a double-quoted
/// "text", which MySQL reads as a string; the current-time keywords
/// (CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP, LOCALTIMESTAMP) written
/// bare or as calls with a precision keep their form, while NOW() and
/// LOCALTIME, which MySQL takes as the current timestamp and corvane as a
/// time of day, become CURRENT_TIMESTAMP with their precision. Throws
/// NotConvertible for a value that cannot be written, above all a name of a
/// column, bare or backquoted (`out` may then hold part of the text).
void appendDefaultText(String & out, const vexo::sql::ASTPtr & value);

/// True when the value is CURRENT_TIMESTAMP or one of its synonyms written
/// bare, or one of their calls (NOW(), CURRENT_TIMESTAMP(6), ...).
bool isCurrentTimestamp(const vexo::sql::ASTPtr & value);

}
