#pragma once

#include <optional>
#include <string>

#include "parser/iast.h"

/// Printing cases of the query-statement nodes for the test tree printer:
/// SELECT and unions, FROM clauses and joins, MySQL table references,
/// INSERT, DELETE, UPDATE, SET, EXPLAIN, WITH elements and sample ratios.
/// The printed form reads like the SQL it came from:
///
///     SELECT DISTINCT [a, b] FROM t AS x LEFT JOIN u ON equals(x.id, u.id) WHERE ... LIMIT 10
///     {SELECT [1] UNION ALL SELECT [2]}          a union (braces), its parts in order
///     (t1 JOIN t2 ON a)                          a MySQL joined table
///     SET a = 1, b = DEFAULT, {p} = 'text'       changes, defaults, query parameters

namespace vexo::sql::testing
{

/// The text of a query-statement node; nothing for other kinds.
std::optional<std::string> printQueryNode(const IAST & node);

}
