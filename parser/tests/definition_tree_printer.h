#pragma once

#include <optional>
#include <string>

#include "parser/iast.h"

/// Printing cases of the MySQL table-definition nodes for the test tree
/// printer. The printed form reads like the SQL it came from:
///
///     {engine: InnoDB, comment: 'x'}             option map, keys in the order written
///     a INT {is_null: 0, default: 0}             column, its options when it has any
///     KEY k USING HASH [a(10), plus(a, b)] {comment: 'x'}    index: mode, name, key parts, options
///     CONSTRAINT c CHECK greater(a, 0) NOT ENFORCED
///     REFERENCES p id MATCH FULL ON DELETE CASCADE ON UPDATE RESTRICT
///     columns [...] indices [...] constraints [...]           table elements, present lists only

namespace vexo::sql::testing
{

/// The text of a table-definition node; nothing for other kinds.
std::optional<std::string> printDefinitionNode(const IAST & node);

}
