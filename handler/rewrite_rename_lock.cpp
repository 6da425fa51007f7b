#include <fmt/format.h>

#include "handler/corvane_text.h"
#include "handler/sql_handler.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/mysql/ast_lock_query.h"
#include "parser/mysql/parser_rename_table.h"

/// RENAME TABLE and LOCK TABLES into the corvane dialect.

using namespace vexo::sql;
using corvane::String;
using myparser::ASTLockTable;
using myparser::ASTLTOption;
using myparser::ASTRenameTable;
using myparser::ASTRTOption;

namespace
{

/// The children of a list node; a missing list has none.
const ASTPtrs & listChildren(const ASTPtr & list)
{
    static const ASTPtrs none;
    return list ? list->Cast<ASTExpressionList>()._children : none;
}

const ASTIdentifier & identifierOf(const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    return node->Cast<ASTIdentifier>();
}

/// `table` or `db`.`table`. A name of more parts names no table corvane
/// knows: dropping a part would act on another table, so it is refused.
String renderName(const ASTIdentifier & name)
{
    const auto & parts = name._name_parts;
    if (parts.empty() || parts.size() > 2)
        throw corvane::NotConvertible("table name of more than two parts");
    if (parts.size() == 1)
        return corvane::quoteIdentifier(parts[0]);
    return corvane::qualifiedName(parts[0], parts[1]);
}

void append(corvane::Buffer & res, const String & text)
{
    res.Write(text.data(), text.size());
}

}

bool SqlHandler::rewriteRenameTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    for (const auto & node : listChildren(ast->Cast<ASTRenameTable>()._rt_options))
    {
        if (!node)
            IAST::throwCastError();
        const auto & pair = node->Cast<ASTRTOption>();
        append(res,
               fmt::format("ALTER TABLE {} RENAME TO {};\n", renderName(identifierOf(pair._old_name)),
                           renderName(identifierOf(pair._new_name))));
    }
    return false;
}

bool SqlHandler::rewriteLockTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    for (const auto & node : listChildren(ast->Cast<ASTLockTable>()._lt_options))
    {
        if (!node)
            IAST::throwCastError();
        const auto & name = identifierOf(node->Cast<ASTLTOption>()._tbl_name);
        if (name._name_parts.size() == 1 || name._name_parts.size() == 2)
            append(res, fmt::format("LOCK TABLE {};\n", renderName(name)));
    }
    return false;
}
