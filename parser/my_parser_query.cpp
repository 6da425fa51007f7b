#include "parser/my_parser_query.h"

#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_lock_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/mysql/parser_table_maintenance.h"
#include "parser/mysql/parser_transaction_query.h"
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

/// statement := create | alter | drop | lock | use-or-flush | insert | delete | update | rename-table
///            | transaction | sequence | select-with-union | set | account | truncate | table-maintenance
/// The order is part of the grammar: the first member that matches wins.
bool MyParserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    using namespace myparser;
    return parseFirstOf<ParserCreateQuery, ParserAlterQuery, ParserDropQuery, ParserLockQuery, ParserUtilityQuery,
                        ParserInsertQuery, ParserDeleteQuery, ParserUpdateQuery, ParserRenameTableQuery,
                        ParserTransactionQuery, ParserSequenceQuery, ParserSelectWithUnionQuery, ParserSetQuery,
                        ParserAccountQuery, ParserTruncateQuery, ParserTableMaintenances>(pos, node, expected);
}

}
