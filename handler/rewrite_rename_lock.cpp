/*
 * Turns a parsed RENAME TABLE or LOCK TABLES statement into corvane text. Each table named in it
 * gets its own statement, ended by ";\n" and appended to the result buffer, with names printed by
 * corvane::tableNameText.
 */
#include <fmt/format.h>

#include "handler/corvane_text.h"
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

void append(corvane::Buffer & res, const String & text)
{
    res.Write(text.data(), text.size());
}

}

bool SqlHandler::rewriteRenameTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    // Each old/new pair becomes one ALTER TABLE line, in parsed order, so renaming two tables
    // writes two lines.
    for (const auto & node : listChildren(ast->Cast<ASTRenameTable>()._rt_options))
    {
        const auto & pair = nodeAs<ASTRTOption>(node);
        append(res,
               fmt::format("ALTER TABLE {} RENAME TO {};\n",
                           corvane::tableNameText(nodeAs<ASTIdentifier>(pair._old_name)),
                           corvane::tableNameText(nodeAs<ASTIdentifier>(pair._new_name))));
    }
    return false;
}

bool SqlHandler::rewriteLockTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    for (const auto & node : listChildren(ast->Cast<ASTLockTable>()._lt_options))
    {
        const auto & name = nodeAs<ASTIdentifier>(nodeAs<ASTLTOption>(node)._tbl_name);
        // Only names of one or two parts are written; a table named with more parts gets no LOCK
        // TABLE line and no error.
        if (name._name_parts.size() == 1 || name._name_parts.size() == 2)
            append(res, fmt::format("LOCK TABLE {};\n", corvane::tableNameText(name)));
    }
    return false;
}
