#pragma once

#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Test helper: prints the statement nodes of the table-definition grammar
/// as text that reads like the SQL they came from, so tests compare whole
/// trees as one string. Clauses that were not written are left out; nodes
/// of other kinds are printed by the common tree printer.
///
///     DROP TEMPORARY TABLE IF EXISTS [db.t1, t2] CASCADE
///     RENAME TABLE [a TO b, db.c TO db.d]
///     PARTITION BY RANGE a PARTITIONS 2 SUBPARTITION BY HASH b (PARTITION p0 LESS THAN 10, ...)

namespace vexo::sql::testing
{

std::string printDefinition(const ASTPtr & node);

/// The printed tree, then " | " and the unread text when the rule stopped
/// early; "<failed>" when it did not match. Exceptions pass through.
std::string printDefinitionWithRest(IParser & rule, std::string_view text);

}
