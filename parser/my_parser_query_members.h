#pragma once

#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_lock_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_table_maintenance.h"
#include "parser/mysql/parser_transaction_query.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/mysql/parser_utility_query.h"
#include "parser/parse_first_of.h"
#include "parser/parser_delete_query.h"
#include "parser/parser_insert_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_sequence_query.h"
#include "parser/parser_set_query.h"
#include "parser/parser_update_query.h"

namespace vexo::sql
{

/// The members of MyParserQuery, in the order it tries them: the order is
/// part of the grammar, the first member that matches wins. The first words
/// let a parse that records nothing go straight to the members that can
/// match; the SELECT member is tried at any token.
using MyParserQueryMembers = DispatchList<
    StartsWith<myparser::ParserCreateQuery, "CREATE">, StartsWith<myparser::ParserAlterQuery, "ALTER">,
    StartsWith<myparser::ParserDropQuery, "DROP">, StartsWith<myparser::ParserLockQuery, "LOCK", "UNLOCK">,
    StartsWith<myparser::ParserUtilityQuery, "USE", "FLUSH">, StartsWith<ParserInsertQuery, "WITH", "INSERT">,
    StartsWith<ParserDeleteQuery, "WITH", "DELETE">, StartsWith<ParserUpdateQuery, "WITH", "UPDATE">,
    StartsWith<myparser::ParserRenameTableQuery, "RENAME">,
    StartsWith<myparser::ParserTransactionQuery, "SAVEPOINT", "ROLLBACK", "RELEASE", "START", "BEGIN", "COMMIT">,
    StartsWith<ParserSequenceQuery, "CREATE", "ALTER", "DROP">, ParserSelectWithUnionQuery,
    StartsWith<ParserSetQuery, "SET">,
    StartsWith<myparser::ParserAccountQuery, "GRANT", "REVOKE", "ALTER", "CREATE", "DROP", "RENAME", "SET">,
    StartsWith<myparser::ParserTruncateQuery, "TRUNCATE">,
    StartsWith<myparser::ParserTableMaintenances, "ANALYZE", "CHECK", "CHECKSUM", "OPTIMIZE", "REPAIR">>;

}
