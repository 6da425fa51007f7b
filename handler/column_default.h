#pragma once

#include "handler/corvane_text.h"
#include "parser/iast.h"

/// DEFAULT and ON UPDATE values of a column as corvane text.

namespace corvane
{

/// Appends "DEFAULT value" for the value node of a column's DEFAULT. Strings
/// are written from their decoded value; names only when they are known bare
/// keywords (CURRENT_TIMESTAMP and its synonyms, NULL, TRUE, FALSE,
/// MAXVALUE); another name is the double-quoted string MySQL reads it as.
/// Throws NotConvertible for a value that cannot be written (`out` may then
/// hold part of the text).
void appendDefaultText(String & out, const vexo::sql::ASTPtr & value);

/// True when the value is CURRENT_TIMESTAMP, one of its synonyms, or one of
/// their calls (NOW(), CURRENT_TIMESTAMP(6), ...).
bool isCurrentTimestamp(const vexo::sql::ASTPtr & value);

}
