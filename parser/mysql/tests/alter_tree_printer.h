#pragma once

#include <string>

#include "parser/iast.h"

/// Test helper: prints the nodes of an ALTER TABLE statement like the SQL
/// they came from, each field only when it differs from a fresh node's:
///
///     ALTER TABLE db.t {ADD COLUMN <column> AFTER b; LOCK NONE} PARTITION BY <...>
///     {options [..]; RENAME TO t2; ORDER BY a, b; WITH VALIDATION; ALGORITHM COPY; FORCE}
///     ADD UNIQUE_KEY u [parts] SYMBOL s        a key clause
///     REORGANIZE PARTITION (p1) INTO [..]     a partition clause
///
/// An item in which no clause matched prints as {}. Other nodes print
/// through the common tree printer.

namespace vexo::sql::testing
{

std::string printAlterTree(const ASTPtr & node);

}
