/*
 * Parses the LOCK and UNLOCK statements into their AST nodes. ParserLockQuery tries the four
 * statement parsers in a fixed order and keeps the first that returns true. ParserLockTablesQuery
 * reads the LOCK TABLE or LOCK TABLES head and hands each comma-separated element to
 * ParserLTOptionQuery through parseCommaList. The instance forms and UNLOCK TABLES match whole
 * keyword phrases and build nodes with no fields.
 */
#include "parser/mysql/parser_lock_query.h"

#include "parser/ast_expression_list.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_lock_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

/// lock_tables | lock_instance | unlock_tables | unlock_instance
bool ParserLockQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The alternation is ordered. For LOCK INSTANCE FOR BACKUP the tables parser fails at its
    // TABLE/TABLES check, so the instance parser gets its turn.
    return ParserLockTablesQuery().parse(pos, node, expected) || ParserLockInstanceQuery().parse(pos, node, expected)
        || ParserUnLockTablesQuery().parse(pos, node, expected)
        || ParserUnLockInstanceQuery().parse(pos, node, expected);
}

/// LOCK {TABLE option | TABLES [option [, option ...]]}
bool ParserLockTablesQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "LOCK"))
        return false;
    // The keyword that was read decides how many options are allowed later.
    const bool singular = readKeyword(pos, expected, "TABLE");
    if (!singular && !readKeyword(pos, expected, "TABLES"))
        return false;

    ASTPtr options;
    // The result is an ASTExpressionList whose elements are ASTLTOption nodes.
    if (!parseCommaList<ParserLTOptionQuery>(pos, options, expected))
        return false;
    // The singular form takes exactly one option. For example, LOCK TABLE t1 WRITE, t2 READ gives
    // a list of size 2 and is rejected.
    if (singular && options->Cast<ASTExpressionList>().size() != 1)
        return false;

    auto lock = std::make_shared<ASTLockTable>();
    lock->_lt_options = std::move(options);
    node = std::move(lock);
    return true;
}

/// name [AS alias] [READ [LOCAL] | LOW_PRIORITY WRITE | WRITE]
bool ParserLTOptionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto option = std::make_shared<ASTLTOption>();
    if (!ParserCompoundIdentifier(false).parse(pos, option->_tbl_name, expected))
        return false;
    // AS with no name after it fails the whole option.
    if (readKeyword(pos, expected, "AS") && !ParserSqlCommonName(pos, expected, option->_alias, false))
        return false;

    // READ LOCAL maps to T_READ and a bare READ maps to T_READ_NO_INSERT. With no lock keyword at
    // all, _lock_type keeps the value the node was constructed with.
    if (readKeyword(pos, expected, "READ"))
        option->_lock_type = readKeyword(pos, expected, "LOCAL") ? ASTLTOption::T_READ : ASTLTOption::T_READ_NO_INSERT;
    else if (readKeyword(pos, expected, "LOW_PRIORITY WRITE"))
        option->_lock_type = ASTLTOption::T_WRITE_LOW_PRIORITY;
    else if (readKeyword(pos, expected, "WRITE"))
        option->_lock_type = ASTLTOption::T_WRITE_DEFAULT;

    node = std::move(option);
    return true;
}

/// LOCK INSTANCE FOR BACKUP
bool ParserLockInstanceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "LOCK INSTANCE FOR BACKUP"))
        return false;
    node = std::make_shared<ASTLockInstance>();
    return true;
}

/// UNLOCK {TABLE | TABLES}
bool ParserUnLockTablesQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // TABLE is tried first, and then TABLES.
    if (!readKeyword(pos, expected, "UNLOCK TABLE") && !readKeyword(pos, expected, "UNLOCK TABLES"))
        return false;
    node = std::make_shared<ASTUnLockTable>();
    return true;
}

/// UNLOCK INSTANCE
bool ParserUnLockInstanceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "UNLOCK INSTANCE"))
        return false;
    node = std::make_shared<ASTUnLockInstance>();
    return true;
}

}
