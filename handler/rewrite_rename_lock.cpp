#include "handler/sql_handler.h"

/// RENAME TABLE and LOCK TABLES into the corvane dialect. Not converted yet:
/// each statement goes back as it came, flagged.

bool SqlHandler::rewriteRenameTableSql(ASTPtr & /*ast*/, corvane::Buffer & /*res*/)
{
    return true;
}

bool SqlHandler::rewriteLockTableSql(ASTPtr & /*ast*/, corvane::Buffer & /*res*/)
{
    return true;
}
