#pragma once

#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Test helper: prints stored-program trees as text that reads like the
/// program. A block prints as "[label: ]KIND ..." with its body as a list
/// [item, item]; IF and CASE branches of a map print sorted by their text,
/// since the map keeps no order. Other kinds go through the shared printer.

namespace vexo::sql::testing
{

std::string printPlSql(const ASTPtr & node);

/// The tree of `text` parsed with `rule`, then " | " and the unread text when
/// the rule stopped early; "<failed>" when it did not match.
std::string printPlSqlRule(IParser & rule, std::string_view text);

}
