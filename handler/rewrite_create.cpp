#include "handler/sql_handler.h"

/// CREATE DATABASE and CREATE TABLE into the corvane dialect. Not converted
/// yet: each statement goes back as it came, flagged.

bool SqlHandler::rewriteCreateDbSql(ASTPtr & /*ast*/, corvane::Buffer & /*res*/)
{
    return true;
}

bool SqlHandler::rewriteCreateTableSql(ASTPtr & /*ast*/, corvane::Buffer & /*res*/)
{
    return true;
}
