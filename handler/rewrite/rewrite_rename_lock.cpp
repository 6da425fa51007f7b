#include "handler/rewrite/corvane_text.h"
#include "handler/node_access.h"
#include "handler/sql_handler.h"
#include "parser/ast_identifier.h"
#include "parser/mysql/ast_lock_query.h"
#include "parser/mysql/parser_rename_table.h"

/// RENAME TABLE and LOCK TABLES into the corvane dialect.

using namespace vexo::sql;
using corvane::listChildren;
using corvane::nodeAs;
using corvane::String;
using myparser::ASTLockTable;
using myparser::ASTLTOption;
using myparser::ASTRenameTable;
using myparser::ASTRTOption;

namespace
{

/// Writes the pieces (texts) to the reply as one text.
template <typename... Pieces>
void write(corvane::Buffer & res, const Pieces &... pieces)
{
    const String text = corvane::concat(pieces...);
    res.Write(text.data(), text.size());
}

}

bool SqlHandler::rewriteRenameTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    for (const auto & node : listChildren(ast->Cast<ASTRenameTable>()._rt_options))
    {
        const auto & pair = nodeAs<ASTRTOption>(node);
        const String old_name = corvane::tableNameText(nodeAs<ASTIdentifier>(pair._old_name));
        const String new_name = corvane::tableNameText(nodeAs<ASTIdentifier>(pair._new_name));
        write(res, "ALTER TABLE ", old_name, " RENAME TO ", new_name, ";\n");
    }
    return false;
}

bool SqlHandler::rewriteLockTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    for (const auto & node : listChildren(ast->Cast<ASTLockTable>()._lt_options))
    {
        /// A table that cannot be named is not left out: the statement is not converted.
        const auto & name = nodeAs<ASTIdentifier>(nodeAs<ASTLTOption>(node)._tbl_name);
        write(res, "LOCK TABLE ", corvane::tableNameText(name), ";\n");
    }
    return false;
}
