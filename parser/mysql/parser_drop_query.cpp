/*
 * Parses the DROP statements of tables, views, indexes and databases into their nodes, and routes
 * any DROP to the first matching rule among these and the DROP rules of other statement kinds.
 * DROP TABLE and DROP VIEW share one tail reader that fills a DropExtraInfo record, which their
 * nodes hold by pointer and deep-copy on clone.
 */
#include "parser/mysql/parser_drop_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/plsql/parser_event_query.h"
#include "parser/mysql/plsql/parser_routine_query.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/statement_clauses.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.

namespace
{

/// [IF EXISTS] name, ... [RESTRICT] [CASCADE]
std::shared_ptr<DropExtraInfo> parseDropTail(IParser::Pos & pos, Expected & expected, bool is_temporary)
{
    auto info = std::make_shared<DropExtraInfo>();
    info->_is_temporary = is_temporary;
    info->_if_exists = keyword("IF EXISTS", pos, expected);
    // A name list that fails to parse makes the tail return null, which each caller turns into a
    // failed rule.
    if (!parseCommaSeparatedList(std::make_unique<ParserCompoundIdentifier>(false), pos, info->_tbl_names, expected))
        return nullptr;
    // The keyword index doubles as the enum value (RESTRICT 0 is D_Restrict, CASCADE 1 is
    // D_Cascade), so the word order must match DropType; with neither word the type stays
    // D_Unknown.
    const int drop_type = lastMatchingKeyword(pos, expected, {"RESTRICT", "CASCADE"});
    if (drop_type >= 0)
        info->_drop_type = static_cast<DropExtraInfo::DropType>(drop_type);
    return info;
}

template <typename Node>
ASTPtr cloneDropNode(const Node & source)
{
    // Builds a fresh node rather than copying `source`, so only the drop record is carried over,
    // and that as a deep copy.
    auto res = std::make_shared<Node>();
    if (source._drop_info)
        res->_drop_info = source._drop_info->clone();
    return res;
}

}

std::shared_ptr<DropExtraInfo> DropExtraInfo::clone() const
{
    // The member-wise copy would share the name list, so it is replaced by a deep copy.
    auto res = std::make_shared<DropExtraInfo>(*this);
    res->_tbl_names = cloneIfSet(_tbl_names);
    return res;
}

ASTPtr ASTDropTable::clone() const
{
    return cloneDropNode(*this);
}

ASTPtr ASTDropView::clone() const
{
    return cloneDropNode(*this);
}

ASTPtr ASTDropIndex::clone() const
{
    // Copied member-wise, then the table name is deep-copied so the clone does not share it.
    auto res = std::make_shared<ASTDropIndex>(*this);
    res->_tbl_name = cloneIfSet(_tbl_name);
    return res;
}

ASTPtr ASTDropDatabase::clone() const
{
    // Every field is a flag or a string, so a member-wise copy is enough.
    return std::make_shared<ASTDropDatabase>(*this);
}

/// DROP [TEMPORARY] TABLE [IF EXISTS] name, ... [RESTRICT] [CASCADE]
bool ParserDropTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("DROP", pos, expected))
        return false;
    // TEMPORARY is optional and read before TABLE, so DROP TEMPORARY TABLE t sets _is_temporary
    // while DROP TABLE t does not.
    const bool is_temporary = keyword("TEMPORARY", pos, expected);
    if (!keyword("TABLE", pos, expected))
        return false;
    auto info = parseDropTail(pos, expected, is_temporary);
    if (!info)
        return false;
    auto drop = std::make_shared<ASTDropTable>();
    drop->_drop_info = std::move(info);
    node = std::move(drop);
    return true;
}

/// DROP VIEW [IF EXISTS] name, ... [RESTRICT] [CASCADE]
bool ParserDropViewQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("DROP VIEW", pos, expected))
        return false;
    auto info = parseDropTail(pos, expected, false);
    if (!info)
        return false;
    auto drop = std::make_shared<ASTDropView>();
    drop->_drop_info = std::move(info);
    node = std::move(drop);
    return true;
}

/// DROP INDEX name ON table [ALGORITHM [=] {DEFAULT|INPLACE|COPY}] [LOCK [=] {DEFAULT|NONE|SHARED|EXCLUSIVE}]
bool ParserDropIndexQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto drop = std::make_shared<ASTDropIndex>();
    if (!keyword("DROP INDEX", pos, expected) || !ParserSqlCommonName(pos, expected, drop->_index_name)
        || !keyword("ON", pos, expected) || !ParserCompoundIdentifier(false).parse(pos, drop->_tbl_name, expected))
        return false;

    if (keyword("ALGORITHM", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        // The index maps straight onto AlgorithmType (DEFAULT 0, INPLACE 1, COPY 2); an unknown
        // word after ALGORITHM does not fail the rule and leaves A_Default.
        const int algorithm = lastMatchingKeyword(pos, expected, {"DEFAULT", "INPLACE", "COPY"});
        if (algorithm >= 0)
            drop->_alg_type = static_cast<ASTDropIndex::AlgorithmType>(algorithm);
    }
    if (keyword("LOCK", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        // Likewise the index is the LockOption value, so the word order must follow that enum.
        const int lock = lastMatchingKeyword(pos, expected, {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"});
        if (lock >= 0)
            drop->_lock_option = static_cast<ASTDropIndex::LockOption>(lock);
    }
    node = std::move(drop);
    return true;
}

/// DROP {DATABASE | SCHEMA} [IF EXISTS] name
bool ParserDropDatabaseQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto drop = std::make_shared<ASTDropDatabase>();
    // DROP DATABASE is tried first; only the SCHEMA spelling sets _is_schema.
    if (!keyword("DROP DATABASE", pos, expected))
    {
        if (!keyword("DROP SCHEMA", pos, expected))
            return false;
        drop->_is_schema = true;
    }
    drop->_if_exists = keyword("IF EXISTS", pos, expected);
    if (!ParserSqlCommonName(pos, expected, drop->_db_name))
        return false;
    node = std::move(drop);
    return true;
}


/// The DROP dispatcher.

/// DROP TABLE | DATABASE | EVENT | FUNCTION | PROCEDURE | TRIGGER | TABLESPACE | SERVER | LOGFILE GROUP
///       | SPATIAL REFERENCE SYSTEM | INDEX | VIEW ...
bool ParserDropQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<ParserDropTableQuery, ParserDropDatabaseQuery, ParserDropEventQuery, ParserDropFunctionQuery,
                        ParserDropProcedureQuery, ParserDropTriggerQuery, ParserDropTablespaceQuery,
                        ParserDropServerQuery, ParserDropLogfileGroupQuery, ParserDropSpatialReferenceSystemQuery,
                        ParserDropIndexQuery, ParserDropViewQuery>(pos, node, expected);
}

}
