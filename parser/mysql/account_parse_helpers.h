#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iparser_base.h"
#include "parser/mysql/statement_pieces.h"

/// Small readers shared by the account statements (users, roles, GRANT,
/// REVOKE, CREATE and ALTER USER) and the administration grammars.

namespace vexo::sql::myparser
{

/// number: stores its value, cut to the low 32 bits, in `out`. A fractional
/// number is cut towards zero first; one outside the 64-bit range gives 0.
bool parseInt32Value(IParser::Pos & pos, Expected & expected, int32_t & out);

/// user_or_role [, user_or_role ...] (possibly empty) into an ASTExpressionList;
/// every name gets `is_role`. Never fails.
bool parseUserOrRoleList(IParser::Pos & pos, Expected & expected, ASTPtr & out, bool is_role);

}
