/*
 * Parses CREATE TABLE, INDEX, VIEW and DATABASE statements into their nodes, gives those nodes
 * clone methods, and dispatches a CREATE statement to the first of its rules that parses. Each
 * statement parser builds a node and reads its clauses in written order through small helpers that
 * fill the node in place. It stores the node into `node` only after every required part has been
 * read. Optional clauses are read with their results ignored, while a word outside a fixed choice
 * list throws instead of failing.
 */
#include "parser/mysql/parser_create_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/plsql/parser_event_query.h"
#include "parser/mysql/plsql/parser_routine_query.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"
#include "common/exception.h"
#include "common/string_util.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_declare_table_options.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/parser_select_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

// The copy constructor copies the option pointer; cloneIfSet gives the clone its own option node
// when one is set.
ASTPtr ASTCreateDatabase::clone() const
{
    auto res = std::make_shared<ASTCreateDatabase>(*this);
    res->_create_option = cloneIfSet(_create_option);
    return res;
}

}

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.

namespace
{

/// An identifier whose upper-cased name must be one of `words`; the index of
/// the word goes to `choice`. Another word throws `message` with that word.
template <typename Enum>
bool parseWordChoice(IParser::Pos & pos, Expected & expected, std::initializer_list<const char *> words,
                     const char * message, Enum & choice)
{
    ASTPtr word;
    if (!ParserIdentifier().parse(pos, word, expected))
        return false;
    const String upper = ToUpper(getIdentifierName(word));
    // The word's position in `words` becomes the enum value, so each Enum must list its values in
    // the order of `words`: for ALGORITHM = merge, upper is MERGE, the index is 1, and the field
    // gets the enumerator with value 1.
    const int index = indexOfWord(upper, words);
    // A word outside the list throws rather than returning false, so no other rule gets a chance;
    // only a missing identifier returns false.
    if (index < 0)
        throw InternalException(message, upper);
    choice = static_cast<Enum>(index);
    return true;
}

/// [ALGORITHM = word] [DEFINER = name] [SQL SECURITY word], each once, in this order.
bool parseViewCharacteristics(IParser::Pos & pos, Expected & expected, ASTCreateView & view)
{
    // ALGORITHM requires the equals sign here, unlike ALTER VIEW; ALGORITHM without = or without a
    // word fails the statement.
    if (keyword("ALGORITHM", pos, expected)
        && (!token(TokenType::Equals, pos, expected)
            || !parseWordChoice(pos, expected, {"UNDEFINED", "MERGE", "TEMPTABLE"},
                                "Input algorithm: %s is not supported\n", view._alogrithm_type)))
        return false;

    if (keyword("DEFINER", pos, expected))
    {
        ASTPtr user;
        // DEFINER also requires = and a plain identifier, whose name is copied into _define_user.
        if (!token(TokenType::Equals, pos, expected) || !ParserIdentifier().parse(pos, user, expected))
            return false;
        tryGetIdentifierNameInto(user, view._define_user);
    }

    // SQL SECURITY is optional, but once it is read, DEFINER (index 0) or INVOKER (index 1) must
    // follow.
    return !keyword("SQL SECURITY", pos, expected)
        || parseWordChoice(pos, expected, {"DEFINER", "INVOKER"}, "Input sql security: %s is not supported\n",
                           view._sql_security);
}

/// [WITH [CASCADED CHECK OPTION] [LOCAL CHECK OPTION] [CHECK OPTION]]
void parseViewCheckOption(IParser::Pos & pos, Expected & expected, ASTCreateView & view)
{
    // WITH is consumed even when no check-option phrase follows, and the field then keeps its
    // default.
    if (!keyword("WITH", pos, expected))
        return;
    // Index 0 is CASCADED, 1 is LOCAL and 2 is plain CHECK OPTION, cast in that order to
    // WithCheckType.
    const int option
        = lastMatchingKeyword(pos, expected, {"CASCADED CHECK OPTION", "LOCAL CHECK OPTION", "CHECK OPTION"});
    if (option >= 0)
        view._with_check_option = static_cast<ASTCreateView::WithCheckType>(option);
}

/// [LIKE name] | (LIKE name) | (element, ...) | nothing: where the columns come from.
bool parseTableSource(IParser::Pos & pos, Expected & expected, ASTCreateTable & table)
{
    // An unbracketed LIKE must name a table, and nothing else of the source is read.
    if (keyword("LIKE", pos, expected))
        return ParserCompoundIdentifier(true).parse(pos, table._like_table, expected);
    // No bracket means no source at all, which is allowed, e.g. CREATE TABLE t AS SELECT ...
    if (!token(TokenType::OpeningRoundBracket, pos, expected))
        return true;
    // Inside the brackets either LIKE name or the element list is read, and the closing bracket is
    // required after either.
    const bool parsed = keyword("LIKE", pos, expected)
        ? ParserCompoundIdentifier(true).parse(pos, table._like_table, expected)
        : ParserCreateDefines().parse(pos, table._columns_list, expected);
    return parsed && token(TokenType::ClosingRoundBracket, pos, expected);
}

/// TAGS [(element, ...)] [PARTITIONS n] [table options]. Options written here
/// replace those written before TAGS; without them the earlier ones stay.
bool parseTagsForm(IParser::Pos & pos, Expected & expected, ASTCreateTable & table)
{
    // The tag list is optional, but an opening bracket commits the reader to a list and its
    // closing bracket.
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && (!ParserCreateDefines().parse(pos, table._td_tags, expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected)))
        return false;
    if (keyword("PARTITIONS", pos, expected) && !parseCount(pos, expected, table._td_partitions))
        return false;
    // Options are read into a local first, so with no options after TAGS the ones read before TAGS
    // stay in place.
    ASTPtr tag_options;
    if (ParserDeclareTableOptions().parse(pos, tag_options, expected))
        table._table_options = std::move(tag_options);
    return true;
}

/// AS select | TAGS ... | [select]
bool parseTableTail(IParser::Pos & pos, Expected & expected, ASTCreateTable & table)
{
    // AS requires a SELECT; a bare SELECT without AS is still tried below, and its failure is
    // ignored.
    if (keyword("AS", pos, expected))
        return ParserSelectQuery().parse(pos, table._as_select, expected);
    if (keyword("TAGS", pos, expected))
        return parseTagsForm(pos, expected, table);
    ParserSelectQuery().parse(pos, table._as_select, expected);
    return true;
}

/// _table and _database from a name of one or two parts; longer names fill neither.
void setTableName(const ASTPtr & name, ASTCreateTable & table)
{
    // For db.t the parts are db and t; for t only _table is set; a name of three or more parts
    // sets neither field.
    const auto & parts = name->Cast<ASTIdentifier>()._name_parts;
    if (parts.size() == 1)
        table._table = parts[0];
    else if (parts.size() == 2)
    {
        table._database = parts[0];
        table._table = parts[1];
    }
}

/// [ALGORITHM [=] {DEFAULT | INPLACE | COPY}] [LOCK [=] {DEFAULT | NONE | SHARED | EXCLUSIVE}]
bool parseIndexAlgorithmAndLock(IParser::Pos & pos, Expected & expected, ASTCreateIndex & index)
{
    // Defaults are set first, so omitted clauses still yield DEFAULT for both options.
    index._algorithm_option = ASTCreateIndex::A_Default;
    index._lock_option = ASTCreateIndex::L_Default;
    if (keyword("ALGORITHM", pos, expected))
    {
        // The equals sign is optional here; the word after it must be one of the listed ones or
        // parseWordChoice throws.
        token(TokenType::Equals, pos, expected);
        if (!parseWordChoice(pos, expected, {"DEFAULT", "INPLACE", "COPY"},
                             "Input algorithm option: %s is not supported\n", index._algorithm_option))
            return false;
    }
    if (keyword("LOCK", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        if (!parseWordChoice(pos, expected, {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"},
                             "Input lock option: %s is not supported\n", index._lock_option))
            return false;
    }
    return true;
}

}

// Each child pointer goes through cloneIfSet, so the clone gets its own name, table, key parts and
// options when they are set.
ASTPtr ASTCreateIndex::clone() const
{
    auto res = std::make_shared<ASTCreateIndex>(*this);
    res->_index_name = cloneIfSet(_index_name);
    res->_tbl_name = cloneIfSet(_tbl_name);
    res->_key_parts = cloneIfSet(_key_parts);
    res->_index_options = cloneIfSet(_index_options);
    return res;
}

ASTPtr ASTCreateView::clone() const
{
    auto res = std::make_shared<ASTCreateView>(*this);
    res->_column_list = cloneIfSet(_column_list);
    res->_as_select = cloneIfSet(_as_select);
    return res;
}

/// CREATE [TEMPORARY] TABLE [IF NOT EXISTS] name [LIKE name | (LIKE name) | (element, ...)]
///     [table options] [PARTITION BY ...] [IGNORE] [REPLACE]
///     [AS select | TAGS [(element, ...)] [PARTITIONS n] [table options] | select]
bool ParserCreateTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto table = std::make_shared<ASTCreateTable>();
    // The name is held apart and split into _database and _table only after the whole statement
    // has been read.
    ASTPtr name;
    if (!keyword("CREATE", pos, expected))
        return false;
    // TEMPORARY, and IF NOT EXISTS below, become flags that record whether the keyword was read.
    table->_temporary = keyword("TEMPORARY", pos, expected);
    if (!keyword("TABLE", pos, expected))
        return false;
    table->_if_not_exists = keyword("IF NOT EXISTS", pos, expected);
    if (!ParserCompoundIdentifier(true).parse(pos, name, expected) || !parseTableSource(pos, expected, *table))
        return false;

    // Table options and PARTITION BY are optional; their results are ignored, so leaving them out
    // does not fail the statement.
    ParserDeclareTableOptions().parse(pos, table->_table_options, expected);
    ParserDeclarePartitionOptions().parse(pos, table->_partition_options, expected);
    // IGNORE is tested before REPLACE, so REPLACE IGNORE reads REPLACE and leaves IGNORE for the
    // tail.
    table->_is_ignore = keyword("IGNORE", pos, expected);
    table->_is_replace = keyword("REPLACE", pos, expected);
    if (!parseTableTail(pos, expected, *table))
        return false;

    setTableName(name, *table);
    node = std::move(table);
    return true;
}

/// CREATE [UNIQUE] [FULLTEXT] [SPATIAL] INDEX name [USING {BTREE | HASH}] ON table (key_part, ...)
///     [index options] [ALGORITHM [=] word] [LOCK [=] word]
bool ParserCreateIndexQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto index = std::make_shared<ASTCreateIndex>();
    if (!keyword("CREATE", pos, expected))
        return false;
    // UNIQUE, FULLTEXT and SPATIAL are each optional but recognised only in this order.
    index->_is_unique = keyword("UNIQUE", pos, expected);
    index->_is_fulltext = keyword("FULLTEXT", pos, expected);
    index->_is_spatial = keyword("SPATIAL", pos, expected);
    if (!keyword("INDEX", pos, expected) || !ParserCompoundIdentifier(false).parse(pos, index->_index_name, expected))
        return false;

    // If both USING phrases are written, the later HASH test overwrites BTREE.
    if (keyword("USING BTREE", pos, expected))
        index->_index_type = "BTREE";
    if (keyword("USING HASH", pos, expected))
        index->_index_type = "HASH";

    // ON, the table name and the bracketed, comma-separated key part list are all required.
    if (!keyword("ON", pos, expected) || !ParserCompoundIdentifier(true).parse(pos, index->_tbl_name, expected)
        || !token(TokenType::OpeningRoundBracket, pos, expected)
        || !parseCommaSeparatedList(std::make_unique<ParserIndexKeyPart>(), pos, index->_key_parts, expected)
        || !token(TokenType::ClosingRoundBracket, pos, expected))
        return false;

    // Index options are optional and their result is ignored.
    ParserDeclareOptionImpl<true>(&indexOptionRows(), OptionCommas::Consumed)
        .parse(pos, index->_index_options, expected);
    // Fails only when ALGORITHM or LOCK has no identifier after it; an unknown word throws
    // instead.
    if (!parseIndexAlgorithmAndLock(pos, expected, *index))
        return false;
    node = std::move(index);
    return true;
}

/// CREATE [OR REPLACE] [ALGORITHM = {UNDEFINED | MERGE | TEMPTABLE}] [DEFINER = user]
///     [SQL SECURITY {DEFINER | INVOKER}] VIEW name [(column, ...)] AS select
///     [WITH [CASCADED | LOCAL] CHECK OPTION]
bool ParserCreateViewQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto view = std::make_shared<ASTCreateView>();
    // OR REPLACE is tried first, because plain CREATE would also match its opening word and leave
    // OR REPLACE unread.
    if (keyword("CREATE OR REPLACE", pos, expected))
        view->_is_replace = true;
    else if (!keyword("CREATE", pos, expected))
        return false;

    if (!parseViewCharacteristics(pos, expected, *view) || !keyword("VIEW", pos, expected)
        || !ParserSqlCommonName(pos, expected, view->_view_name))
        return false;

    // The column names are optional, but an opening bracket commits the reader to the list and its
    // closing bracket.
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && (!parseCommaSeparatedList(std::make_unique<ParserIdentifier>(), pos, view->_column_list, expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected)))
        return false;

    // AS and its SELECT are required for CREATE VIEW.
    if (!keyword("AS", pos, expected) || !ParserSelectQuery(true).parse(pos, view->_as_select, expected))
        return false;

    // The check option is optional and never fails the statement.
    parseViewCheckOption(pos, expected, *view);
    node = std::move(view);
    return true;
}


/// CREATE {DATABASE | SCHEMA} [IF NOT EXISTS] name [database options]
bool ParserCreateDatabaseQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto database = std::make_shared<ASTCreateDatabase>();
    // DATABASE is tried first and SCHEMA only when it is absent; _is_schema tells which one was
    // written.
    if (!keyword("CREATE DATABASE", pos, expected))
    {
        if (!keyword("CREATE SCHEMA", pos, expected))
            return false;
        database->_is_schema = true;
    }
    database->_is_not_exists = keyword("IF NOT EXISTS", pos, expected);

    ASTPtr name;
    if (!ParserIdentifier(true).parse(pos, name, expected))
        return false;
    tryGetIdentifierNameInto(name, database->_db_name);

    // Database options are optional; their result is ignored, so a bare name still yields a node.
    ParserDeclareOptionImpl<true>(databaseOptionRows(), OptionCommas::Consumed)
        .parse(pos, database->_create_option, expected);
    node = std::move(database);
    return true;
}


/// The CREATE dispatcher.

/// CREATE TABLE | DATABASE | EVENT | INDEX | VIEW | TRIGGER | FUNCTION | PROCEDURE | SERVER | LOGFILE GROUP
///         | TABLESPACE | RESOURCE GROUP | SPATIAL REFERENCE SYSTEM ...
bool ParserCreateQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The first rule that parses wins, so the order decides between rules that could both match.
    return parseFirstOf<ParserCreateTableQuery, ParserCreateDatabaseQuery, ParserCreateEventQuery,
                        ParserCreateIndexQuery, ParserCreateViewQuery, ParserCreateTriggerQuery,
                        ParserCreateFunctionQuery, ParserCreateProcedureQuery, ParserCreateServerQuery,
                        ParserCreateLogfileGroupQuery, ParserCreateTablespaceQuery, ParserCreateResourceGroupQuery,
                        ParserCreateSpatialReferenceSystemQuery>(pos, node, expected);
}

}
