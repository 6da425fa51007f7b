/*
 * Parses ALTER TABLE, ALTER DATABASE or SCHEMA, and ALTER VIEW into their nodes, gives the
 * database and view nodes clone methods, and routes an ALTER statement through a dispatcher that
 * tries each ALTER rule in turn. Each parseImpl builds its node first and fills it while reading.
 * It stores the node into `node` only once every required part has been read, so a failure leaves
 * `node` unset. Optional trailing clauses are read with their results ignored.
 */
#include "parser/mysql/parser_alter_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/plsql/parser_event_query.h"
#include "parser/mysql/plsql/parser_routine_query.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/parser_select_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.

/// ALTER TABLE.

const char * ParserAlterTableQuery::getName() const
{
    return "alter table query";
}

/// ALTER TABLE name item [, item ...] [PARTITION BY ...]. The items are read
/// by a loop; an item that fails ends the list before its comma.
bool ParserAlterTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The table name and the item list are required; the statement itself does not check what
    // follows the list.
    auto alter = std::make_shared<ASTAlterTable>();
    ParserList items(std::make_unique<ParserAlterOption>(), std::make_unique<ParserToken>(TokenType::Comma), false);
    if (!keyword("ALTER TABLE", pos, expected) || !ParserCompoundIdentifier(true).parse(pos, alter->_tbl_name, expected)
        || !items.parse(pos, alter->_alter_options, expected))
        return false;
    // PARTITION BY is optional: the parse result is ignored, so without it _partition_options
    // stays unset and the statement still succeeds.
    ParserDeclarePartitionOptions().parse(pos, alter->_partition_options, expected);
    node = std::move(alter);
    return true;
}

/// ALTER DATABASE and ALTER VIEW.

namespace
{

/// [ALGORITHM [=] [UNDEFINED] [MERGE] [TEMPTABLE]] [DEFINER [=] name] [SQL SECURITY DEFINER] [SQL SECURITY INVOKER]
bool parseAlterViewCharacteristics(IParser::Pos & pos, Expected & expected, ASTAlterView & view)
{
    // The equals sign is optional here, and ALGORITHM with none of the three words after it leaves
    // the default.
    if (keyword("ALGORITHM", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        // MERGE gives index 1 and so A_Merge; only positive indexes are stored, and index 0 would
        // be UNDEFINED, which is already the field's default.
        const int algorithm = lastMatchingKeyword(pos, expected, {"UNDEFINED", "MERGE", "TEMPTABLE"});
        if (algorithm > 0)
            view._alg_type = static_cast<ASTAlterView::AlgorithmType>(algorithm);
    }
    if (keyword("DEFINER", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        // Once DEFINER is read, a missing name fails the whole statement.
        if (!ParserSqlCommonName(pos, expected, view._defined_user))
            return false;
    }
    // Index 0 maps to S_Definer and 1 to S_Invoker; with neither phrase the field stays S_Unknown.
    const int security = lastMatchingKeyword(pos, expected, {"SQL SECURITY DEFINER", "SQL SECURITY INVOKER"});
    if (security >= 0)
        view._sql_security = static_cast<ASTAlterView::SqlSecurityType>(security);
    return true;
}

}

// The copy constructor copies the child pointer; cloneIfSet is then applied so the clone gets its
// own option node when one is set.
ASTPtr ASTAlterDatabase::clone() const
{
    auto res = std::make_shared<ASTAlterDatabase>(*this);
    res->_alter_option = cloneIfSet(_alter_option);
    return res;
}

// As above for both child nodes; _column_lists holds plain strings that the copy constructor
// already copies.
ASTPtr ASTAlterView::clone() const
{
    auto res = std::make_shared<ASTAlterView>(*this);
    res->_view_name = cloneIfSet(_view_name);
    res->_select_stmt = cloneIfSet(_select_stmt);
    return res;
}

/// ALTER {DATABASE | SCHEMA} name [database options | READ ONLY [=] value]
bool ParserAlterDatabaseQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto database = std::make_shared<ASTAlterDatabase>();
    // DATABASE is tried first and SCHEMA only when it is absent; _is_schema records which one was
    // written.
    if (!keyword("ALTER DATABASE", pos, expected))
    {
        if (!keyword("ALTER SCHEMA", pos, expected))
            return false;
        database->_is_schema = true;
    }
    if (!ParserSqlCommonName(pos, expected, database->_db_name))
        return false;

    // A local copy of the database option rows, extended with READ ONLY stored under read_only
    // with a literal value, e.g. READ ONLY = 1.
    OptionDescribes rows = databaseOptionRows();
    rows.push_back(OptionDescribe("READ ONLY", "read_only", std::make_shared<ParserLiteral>()));
    // Options are optional; the result is ignored, so ALTER DATABASE d with no options still
    // yields a node.
    ParserDeclareOptionImpl<true>(&rows, OptionCommas::Consumed).parse(pos, database->_alter_option, expected);
    node = std::move(database);
    return true;
}

/// ALTER [ALGORITHM ...] [DEFINER ...] [SQL SECURITY ...] VIEW name [(column, ...)] [AS select]
///     [WITH CASCADED CHECK OPTION] [WITH LOCAL CHECK OPTION]
bool ParserAlterViewQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto view = std::make_shared<ASTAlterView>();
    if (!keyword("ALTER", pos, expected) || !parseAlterViewCharacteristics(pos, expected, *view)
        || !keyword("VIEW", pos, expected) || !ParserCompoundIdentifier(false).parse(pos, view->_view_name, expected))
        return false;

    // The bracket is only peeked at, since parseBracketedNameList reads it; once it is seen, the
    // column list must parse.
    if (ParserToken(TokenType::OpeningRoundBracket).checkWithoutMoving(pos, expected)
        && !parseBracketedNameList(pos, expected, view->_column_lists))
        return false;

    // AS is optional here, unlike CREATE VIEW; when it is written, a SELECT must follow.
    if (keyword("AS", pos, expected) && !ParserSelectQuery(true).parse(pos, view->_select_stmt, expected))
        return false;

    // Index 0 maps to W_Cascaded and 1 to W_Local; with neither phrase _ck_option stays W_Unknown.
    const int check = lastMatchingKeyword(pos, expected, {"WITH CASCADED CHECK OPTION", "WITH LOCAL CHECK OPTION"});
    if (check >= 0)
        view->_ck_option = static_cast<ASTAlterView::WithCheckOption>(check);
    node = std::move(view);
    return true;
}


/// The ALTER dispatcher.

/// ALTER DATABASE | TABLE | VIEW | EVENT | FUNCTION | TABLESPACE | PROCEDURE | LOGFILE GROUP | SERVER | INSTANCE ...
bool ParserAlterQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The first rule that parses wins, so the order decides between rules that could match the
    // same input.
    return parseFirstOf<ParserAlterDatabaseQuery, ParserAlterTableQuery, ParserAlterViewQuery, ParserAlterEventQuery,
                        ParserAlterFunctionQuery, ParserAlterTablespaceQuery, ParserAlterProcedureQuery,
                        ParserAlterLogfileGroupQuery, ParserAlterServerQuery, ParserAlterInstanceQuery>(pos, node,
                                                                                                        expected);
}

}
