#pragma once

#include <absl/container/inlined_vector.h>

#include "handler/rewrite/corvane_text.h"
#include "handler/rewrite/generated_names.h"
#include "handler/node_access.h"
#include "parser/iast.h"

/// The parts of a CREATE TABLE rewrite that come from keys, indexes,
/// auto-increment columns and column comments.

namespace corvane
{

/// The names a key rewrite needs of its table.
struct TableNames
{
    /// The bare table name, the stem of generated names.
    String table;
    /// The quoted, possibly database-qualified table name.
    String qualified;
};

/// Appends "CREATE INDEX name ON table (\n" for an index declared with
/// `index_name`: the name is the table name, "_idx_" and the declared name,
/// and is left out when nothing is declared or the result would be too long.
/// The name is recorded in `generated` (NotConvertible when it meets another).
void appendCreateIndexHead(String & out, const TableNames & names, GeneratedNames & generated,
                           const String & index_name);

/// Appends "ALTER TABLE table ADD CONSTRAINT name UNIQUE (\n" for a unique
/// key declared as `key_name`. Its name is the table name, "_unique_" and the
/// declared name when it fits, else the table name, "_" and random
/// hexadecimal digits that give no name of `generated`; it is recorded there
/// (NotConvertible when it meets another). False, with nothing appended,
/// when not even one random digit fits.
bool appendUniqueHead(String & out, const TableNames & names, GeneratedNames & generated, const String & key_name);

/// Appends "COMMENT ON COLUMN table.`column` IS 'text';\n".
void appendColumnComment(String & out, const String & qualified, const String & column, std::string_view text);

/// Appends "ALTER TABLE table ADD CONSTRAINT `t_column` UNIQUE (`column`);",
/// without a line end: the constraint of a column declared UNIQUE (t: the
/// bare table name), recorded in `generated`. Throws NotConvertible when
/// that name is longer than corvane keeps a name or meets another of the statement.
void appendColumnUnique(String & out, const TableNames & names, GeneratedNames & generated, const String & column);

/// Appends "ALTER TABLE table ALTER COLUMN `column` ADD AUTO_INCREMENT",
/// without the statement's end: what stands for an auto-increment column.
void appendAutoIncrement(String & out, const String & qualified, const String & column);

/// One column declaration of a table, its key options, and whether its
/// column line says ON UPDATE CURRENT_TIMESTAMP (set when the line is written).
struct KeyedColumn
{
    const vexo::sql::myparser::ASTDeclareColumn * column = nullptr;
    ColumnKeys keys;
    bool on_update = false;
};

/// The column declarations of a table; a usual table's stay on the stack.
using KeyedColumns = absl::InlinedVector<KeyedColumn, 24>;

/// The column declarations of a definition list (an ASTCreateDefines), in
/// order, each with its key options read once for the key statements below.
KeyedColumns keyedColumns(const vexo::sql::ASTPtr & columns_list);

/// Whether the table has a primary key: a table-level PRIMARY KEY in
/// `columns_list` or a column declared PRIMARY KEY.
bool hasPrimaryKey(const vexo::sql::ASTPtr & columns_list, const KeyedColumns & columns);

/// Appends the primary-key constraint line that stands inside the column
/// list and a line end, from the table-level PRIMARY KEYs of `columns_list`
/// or else from the first column declared PRIMARY KEY; nothing when the
/// table has no primary key. The constraint is named after the table
/// (t_pkey) and recorded in `generated`; a name longer than corvane keeps,
/// or one that meets another of the statement, throws NotConvertible.
void appendPrimaryKeyLine(String & out, const TableNames & names, GeneratedNames & generated,
                          const vexo::sql::ASTPtr & columns_list, const KeyedColumns & columns);

/// Appends one ALTER TABLE ... UNIQUE statement per column declared UNIQUE,
/// all on one line, then its line end; nothing when there is none.
void appendColumnUniques(String & out, const TableNames & names, GeneratedNames & generated,
                         const KeyedColumns & columns);

/// One ALTER COLUMN ... ADD AUTO_INCREMENT statement per auto-increment
/// column, with the table's start value when it has one (`table_options` may be empty).
void toCorvaneDialectAutoIncDesc(const String & qualified, const KeyedColumns & columns,
                                 const vexo::sql::ASTPtr & table_options, String & out);

/// The CREATE INDEX and unique-constraint statements of the index
/// declarations of `columns_list`, then the COMMENT ON COLUMN statements of
/// `columns`; the index and constraint names are recorded in `generated`.
/// Returns true (after logging why) when a unique constraint cannot be named.
bool toCorvaneDialectIndexNonPK(const TableNames & names, const vexo::sql::ASTPtr & columns_list,
                                const KeyedColumns & columns, GeneratedNames & generated, String & out);

}
