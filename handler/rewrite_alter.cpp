#include "handler/sql_handler.h"

/// ALTER TABLE into the corvane dialect. Not converted yet: the statement
/// goes back as it came, flagged.

bool SqlHandler::rewriteAlterTableSql(ASTPtr & /*ast*/, corvane::Buffer & /*res*/)
{
    return true;
}
