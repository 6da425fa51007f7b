#include "parser/mysql/parser_tablespace_query.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_tablespace_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// verb [UNDO] TABLESPACE name: the head of the three tablespace statements
/// into a new node of class Node.
template <typename Node>
std::shared_ptr<Node> parseTablespaceHead(IParser::Pos & pos, Expected & expected, StaticText verb)
{
    if (!readKeyword(pos, expected, verb))
        return nullptr;
    const bool is_undo = readKeyword(pos, expected, "UNDO");
    if (!readKeyword(pos, expected, "TABLESPACE"))
        return nullptr;
    auto node = std::make_shared<Node>();
    node->_is_undo = is_undo;
    if (!ParserSqlCommonName(pos, expected, node->_tablespace_name, false))
        return nullptr;
    return node;
}

/// keyword name ADD UNDOFILE 'file': the head of CREATE and ALTER LOGFILE GROUP.
template <typename Node>
std::shared_ptr<Node> parseLogfileGroupHead(IParser::Pos & pos, Expected & expected, StaticText keyword)
{
    if (!readKeyword(pos, expected, keyword))
        return nullptr;
    auto node = std::make_shared<Node>();
    if (!ParserSqlCommonName(pos, expected, node->_group_name, false) || !readKeyword(pos, expected, "ADD UNDOFILE")
        || !parseStringValue(pos, expected, node->_undo_file))
        return nullptr;
    return node;
}

/// [=] name: the rest of an ENGINE clause.
bool parseEngineName(IParser::Pos & pos, Expected & expected, String & engine)
{
    skipOptionalEquals(pos, expected);
    return ParserSqlCommonName(pos, expected, engine, false);
}

/// ENGINE [=] name
bool parseRequiredEngine(IParser::Pos & pos, Expected & expected, String & engine)
{
    return readKeyword(pos, expected, "ENGINE") && parseEngineName(pos, expected, engine);
}

/// [ENGINE [=] name]: false only when ENGINE has no name after it.
bool parseOptionalEngine(IParser::Pos & pos, Expected & expected, String & engine)
{
    return !readKeyword(pos, expected, "ENGINE") || parseEngineName(pos, expected, engine);
}

/// [ENGINE [=] name] [ENGINE_ATTRIBUTE [=] 'text']: false when a clause lacks its value.
template <typename Node>
bool parseEngineClauses(IParser::Pos & pos, Expected & expected, Node & node)
{
    if (!parseOptionalEngine(pos, expected, node._engine_name))
        return false;
    if (!readKeyword(pos, expected, "ENGINE_ATTRIBUTE"))
        return true;
    skipOptionalEquals(pos, expected);
    return parseStringValue(pos, expected, node._engine_attribute);
}

/// [keyword [=] n]: false only when the keyword has no number after it.
bool parseOptionalSize(IParser::Pos & pos, Expected & expected, StaticText keyword, UInt64 & size)
{
    if (!readKeyword(pos, expected, keyword))
        return true;
    skipOptionalEquals(pos, expected);
    return parseUnsignedValue(pos, expected, size);
}

/// Options of CREATE TABLESPACE read first.
OptionDescribes createInnodbRows()
{
    return {
        {"FILE_BLOCK_SIZE", "file_block_size", unsignedValue()},
        {"ENCRYPTION", "encryption", textValue()},
    };
}

/// Options of CREATE TABLESPACE read second.
OptionDescribes createNdbRows()
{
    return {
        {"USE LOGFILE GROUP", "logfile_group", nameValue()},
        {"EXTENT_SIZE", "extent_size", unsignedValue()},
        {"INITIAL_SIZE", "initial_size", unsignedValue()},
        {"MAX_SIZE", "max_size", unsignedValue()},
        {"NODEGROUP", "nodegroup_id", unsignedValue()},
        {"WAIT", "wait", flagValue()},
        {"COMMENT", "comment", textValue()},
    };
}

/// Options of ALTER TABLESPACE before RENAME TO.
OptionDescribes alterNdbRows()
{
    return {
        {"ADD DATAFILE", "add_datafile", textValue()},
        {"DROP DATAFILE", "drop_datafile", textValue()},
        {"INITIAL_SIZE", "initial_size", unsignedValue()},
        {"WAIT", "wait", flagValue()},
    };
}

/// Options of ALTER TABLESPACE after RENAME TO.
OptionDescribes alterInnodbRows()
{
    return {
        {"AUTOEXTEND_SIZE", "autoextend_size", unsignedValue()},
        {"SET ACTIVE", "set_active", flagValue()},
        {"SET INACTIVE", "set_inactive", flagValue()},
        {"ENCRYPTION", "encryption", textValue()},
    };
}

/// Options of CREATE LOGFILE GROUP.
OptionDescribes logfileGroupRows()
{
    return {
        {"INITIAL_SIZE", "initial_size", unsignedValue()},
        {"UNDO_BUFFER_SIZE", "undo_buffer_size", unsignedValue()},
        {"REDO_BUFFER_SIZE", "redo_buffer_size", unsignedValue()},
        {"NODEGROUP", "nodegroup_id", unsignedValue()},
        {"WAIT", "wait", flagValue()},
        {"COMMENT", "comment", textValue()},
    };
}

}

/// CREATE [UNDO] TABLESPACE name [ADD DATAFILE 'file'] [AUTOEXTEND_SIZE [=] n]
///     [innodb options] [ndb options] [ENGINE [=] name] [ENGINE_ATTRIBUTE [=] 'text']
bool ParserCreateTablespaceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto tablespace = parseTablespaceHead<ASTCreateTablespace>(pos, expected, "CREATE");
    if (!tablespace)
        return false;
    if (readKeyword(pos, expected, "ADD DATAFILE") && !parseStringValue(pos, expected, tablespace->_file_name))
        return false;
    if (!parseOptionalSize(pos, expected, "AUTOEXTEND_SIZE", tablespace->_autoextend_size))
        return false;
    parseOptionTable(pos, tablespace->_innodb_extra, expected, createInnodbRows());
    parseOptionTable(pos, tablespace->_ndb_extra, expected, createNdbRows());
    if (!parseEngineClauses(pos, expected, *tablespace))
        return false;
    node = std::move(tablespace);
    return true;
}

/// ALTER [UNDO] TABLESPACE name [ndb options] [RENAME TO name] [innodb options]
///     [ENGINE [=] name] [ENGINE_ATTRIBUTE [=] 'text']
bool ParserAlterTablespaceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto tablespace = parseTablespaceHead<ASTAlterTablespace>(pos, expected, "ALTER");
    if (!tablespace)
        return false;
    parseOptionTable(pos, tablespace->_ndb_extra, expected, alterNdbRows());
    if (readKeyword(pos, expected, "RENAME TO")
        && !ParserSqlCommonName(pos, expected, tablespace->_new_tablespace_name, false))
        return false;
    parseOptionTable(pos, tablespace->_innodb_extra, expected, alterInnodbRows());
    if (!parseEngineClauses(pos, expected, *tablespace))
        return false;
    node = std::move(tablespace);
    return true;
}

/// DROP [UNDO] TABLESPACE name [ENGINE [=] name]
bool ParserDropTablespaceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto tablespace = parseTablespaceHead<ASTDropTablespace>(pos, expected, "DROP");
    if (!tablespace || !parseOptionalEngine(pos, expected, tablespace->_engine_name))
        return false;
    node = std::move(tablespace);
    return true;
}

/// CREATE LOGFILE GROUP name ADD UNDOFILE 'file' [options] ENGINE [=] name
bool ParserCreateLogfileGroupQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto group = parseLogfileGroupHead<ASTCreateLogfileGroup>(pos, expected, "CREATE LOGFILE GROUP");
    if (!group)
        return false;
    parseOptionTable(pos, group->_extra_option, expected, logfileGroupRows());
    if (!parseRequiredEngine(pos, expected, group->_engine_name))
        return false;
    node = std::move(group);
    return true;
}

/// ALTER LOGFILE GROUP name ADD UNDOFILE 'file' [INITIAL_SIZE [=] n] [WAIT] ENGINE [=] name
bool ParserAlterLogfileGroupQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto group = parseLogfileGroupHead<ASTAlterLogfileGroup>(pos, expected, "ALTER LOGFILE GROUP");
    if (!group || !parseOptionalSize(pos, expected, "INITIAL_SIZE", group->_initial_size))
        return false;
    group->_is_wait = readKeyword(pos, expected, "WAIT");
    if (!parseRequiredEngine(pos, expected, group->_engine_name))
        return false;
    node = std::move(group);
    return true;
}

/// DROP LOGFILE GROUP name ENGINE [=] name
bool ParserDropLogfileGroupQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DROP LOGFILE GROUP"))
        return false;
    auto group = std::make_shared<ASTDropLogfileGroup>();
    if (!ParserSqlCommonName(pos, expected, group->_group_name, false)
        || !parseRequiredEngine(pos, expected, group->_engine_name))
        return false;
    node = std::move(group);
    return true;
}

}
