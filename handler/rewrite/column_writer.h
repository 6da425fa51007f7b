#pragma once

#include "handler/rewrite/corvane_text.h"
#include "handler/rewrite/generated_names.h"
#include "parser/iast.h"

/// One MySQL column definition as corvane column text, and the CREATE TYPE
/// statements that stand in for ENUM columns.

namespace corvane
{

/// What the column text depends on besides the column itself.
struct ColumnContext
{
    /// The quoted (possibly database-qualified) table name, and the bare
    /// table name, the stem of enumeration type names.
    std::string_view qualified_name;
    std::string_view table;
    /// The table's default collation and character set; empty when none.
    /// All four point into texts that outlive the context.
    std::string_view collation;
    std::string_view charset;
    /// The tag flavour of CREATE TABLE.
    bool tag_flavour = false;
};

/// Appends the column text: [`name` ]type  NULL-text DEFAULT-text[,]. An
/// ENUM column's type is named after its table and itself (the table name,
/// "_" and the column name); a column whose type name would be longer than
/// corvane keeps a name is not converted. Sets `on_update` when the column
/// says ON UPDATE CURRENT_TIMESTAMP or a synonym (never clears it). Throws NotConvertible when a part cannot be written safely,
/// and the cast error when `column` is not a column declaration; `out` may
/// then hold part of the text, and the statement goes back unconverted.
void toCorvaneDialectTypeDesc(const vexo::sql::ASTPtr & column, bool with_name, const ColumnContext & context,
                              bool & on_update, bool add_comma, String & out);

/// Appends "ALTER TABLE table ALTER COLUMN `column` SET (on_update_current_timestamp = true);\n":
/// what stands for a column's ON UPDATE CURRENT_TIMESTAMP.
void appendOnUpdateStatement(String & out, std::string_view qualified, std::string_view column);

/// Appends the CREATE TYPE ... AS ENUM statements of the ENUM columns of a
/// definition list (an ASTCreateDefines) of the table of `context`, one line
/// each; their type names are recorded in `generated`.
void toCorvaneDialectCreateType(const ColumnContext & context, const vexo::sql::ASTPtr & columns_list,
                                GeneratedNames & generated, String & out);

/// Appends the CREATE TYPE ... AS ENUM statement of one column declaration
/// of the table of `context`; nothing when the column is not an ENUM. The
/// type name is recorded in `generated`, which refuses it (NotConvertible)
/// when it meets another name of the statement.
void toCorvaneDialectEnumType(const ColumnContext & context, const vexo::sql::ASTPtr & column,
                              GeneratedNames & generated, String & out);

}
