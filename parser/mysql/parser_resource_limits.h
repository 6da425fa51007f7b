#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// The resource limits after WITH in CREATE USER and ALTER USER, any order:
///     MAX_QUERIES_PER_HOUR n | MAX_UPDATES_PER_HOUR n | MAX_CONNECTIONS_PER_HOUR n | USER_CONNECTIONS n
/// into an ASTDeclareOptions under queries_per_hour, updates_per_hour,
/// connections_per_hour and user_connections. False (nothing read) when
/// no limit is there or a limit has no number.
bool parseResourceLimits(IParser::Pos & pos, Expected & expected, ASTPtr & out);

}
