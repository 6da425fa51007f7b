#pragma once

#include <string_view>
#include <vector>

#include "handler/rewrite/corvane_text.h"
#include "handler/rewrite/generated_names.h"
#include "handler/rewrite/table_keys.h"
#include "parser/iast.h"

/// The PARTITION BY clause of a CREATE TABLE as a partitioned corvane table
/// with one child table per partition (and per HASH subpartition).
///
/// Every function here throws NotConvertible (or the cast error) when some
/// part cannot be written as complete, safe corvane text; the statement then
/// goes back unconverted, and what was appended to its text so far with it.

namespace corvane
{

/// The most partitions, subpartitions included, that one MySQL table can have.
constexpr vexo::sql::UInt64 MAX_PARTITIONS = 8192;

/// What the FOR VALUES clauses of one table's RANGE partitions carry from
/// one partition to the next. Start a fresh one per table (or per ALTER
/// TABLE ... ADD PARTITION item) and hand the same one to every
/// dealPartitionIndexImpl call for it.
struct PartitionBounds
{
    /// The lower bound of the next range as written: MINVALUE, then the
    /// previous partition's upper bound (a number or a quoted string).
    String lower = "MINVALUE";
};

/// One partition's child table.
struct PartitionTable
{
    /// Its bare and its qualified name.
    TableNames names;
    /// The names of the subpartitions it declares, in order.
    std::vector<String> subpartitions;
};

/// The child table named by `parent`'s name followed by `suffix` ("_p0",
/// "_" + partition name, "sp1", ...): `d`.`t` with suffix "_p0" gives
/// `d`.`t_p0`. Logs at CRIT and throws NotConvertible when the bare name is
/// longer than corvane keeps a name (63 bytes).
TableNames partitionTableName(const TableNames & parent, std::string_view suffix);

/// Appends "CREATE TABLE child PARTITION OF parent FOR VALUES ..." for one
/// partition declaration (an ASTDeclarePartition) of `parent`, without a
/// terminator, and advances `bounds`. The child is named parent + "_" +
/// partition name, recorded in `generated`. Throws NotConvertible when that
/// name meets another of the statement, or when the partition has no bound
/// that can be written (no VALUES clause, a negative, fractional or computed
/// bound, several values in LESS THAN, an empty or unsupported value).
PartitionTable dealPartitionIndexImpl(const TableNames & parent, const vexo::sql::ASTPtr & partition,
                                      GeneratedNames & generated, String & out, PartitionBounds & bounds);

/// Appends the PARTITION BY clause that ends the parent's CREATE TABLE
/// (" PARTITION BY ...;\n") and then the child tables, each statement ended
/// by ";\n". `partition_options` is an ASTDeclarePartitionOptions. The
/// child tables' names are recorded in `generated`.
void toCorvaneDialectPartitionDesc(const TableNames & parent, const vexo::sql::ASTPtr & partition_options,
                                   GeneratedNames & generated, String & out);

}
