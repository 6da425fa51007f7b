#pragma once

#include <optional>
#include <string>

#include "parser/iast.h"

/// Printing cases of the MySQL statement nodes (CREATE TABLE, INDEX, VIEW,
/// DATABASE, ALTER DATABASE and VIEW, DROP, RENAME, TRUNCATE, sequences,
/// partition declarations) for the test tree printer. The printed form
/// reads like the SQL it came from; clauses not written are left out:
///
///     DROP TEMPORARY TABLE IF EXISTS [db.t1, t2] CASCADE
///     RENAME TABLE [a TO b, db.c TO db.d]
///     PARTITION BY RANGE a SUBPARTITION BY HASH b SUBPARTITIONS 2 [PARTITION p0 LESS THAN 10, ...]

namespace vexo::sql::testing
{

/// The text of a statement node of the table-definition grammar; nothing for other kinds.
std::optional<std::string> printTableStatementNode(const IAST & node);

}
