#pragma once

#include "parser/iparser_base.h"

/// The characteristics of a stored procedure or function.

namespace vexo::sql::myparser
{

/// characteristic [[,] characteristic ...], where characteristic is
///     LANGUAGE SQL | [NOT] DETERMINISTIC | COMMENT [=] 'text' | CONTAINS SQL | NO SQL
///     | READS SQL DATA | MODIFIES SQL DATA | SQL SECURITY {DEFINER | INVOKER}
/// Always true: `node` receives the option map when at least one
/// characteristic was read, and stays empty (nothing read) otherwise.
bool ParserCharacteristicOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected);

}
