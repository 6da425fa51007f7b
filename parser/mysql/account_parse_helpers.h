#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iparser_base.h"

/// Small readers shared by the account statements (users, roles, GRANT,
/// REVOKE, CREATE and ALTER USER).

namespace vexo::sql::myparser
{

/// string literal: stores its value in `out`. False (nothing read) otherwise.
bool parseStringValue(IParser::Pos & pos, Expected & expected, String & out);

/// number: stores its value, cut to the low 32 bits, in `out`. A fractional
/// number is cut towards zero first; one outside the 64-bit range gives 0.
bool parseInt32Value(IParser::Pos & pos, Expected & expected, int32_t & out);

/// user_or_role [, user_or_role ...] (possibly empty) into an ASTExpressionList;
/// every name gets `is_role`. Never fails.
bool parseUserOrRoleList(IParser::Pos & pos, Expected & expected, ASTPtr & out, bool is_role);

}
