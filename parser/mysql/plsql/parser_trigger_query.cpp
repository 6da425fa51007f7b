/*
 * Parses CREATE TRIGGER and DROP TRIGGER into their AST nodes, using parsers declared alongside
 * the routine parsers. CREATE reads the definer head, name, timing and event, then the table, FOR
 * EACH ROW, the optional order clauses and the routine body, in that fixed order. A missing timing
 * or event throws InternalException instead of returning false, so the parse stops rather than
 * letting another parser try.
 */
#include "parser/mysql/plsql/parser_routine_query.h"

#include "common/exception.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/mysql/plsql/ast_routine_query.h"
#include "parser/mysql/plsql/routine_body.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

using TriggerTime = ASTCreateTrigger::TriggerTimeType;
using TriggerEvent = ASTCreateTrigger::TriggerEventType;
using TriggerOrder = ASTCreateTrigger::TriggerOrderType;

/// [AFTER] [BEFORE]: the later word wins; neither throws.
TriggerTime readTriggerTime(IParser::Pos & pos, Expected & expected)
{
    // Index 0 maps to AFTER and 1 to BEFORE; any other result means neither word was read.
    switch (lastMatchingKeyword(pos, expected, {"AFTER", "BEFORE"}))
    {
        case 0:
            return TriggerTime::T_After;
        case 1:
            return TriggerTime::T_Before;
        default:
            throw InternalException("create trigger time must be before or after, please check");
    }
}

/// [INSERT] [DELETE] [UPDATE]: the later word wins; none throws.
TriggerEvent readTriggerEvent(IParser::Pos & pos, Expected & expected)
{
    const int event = lastMatchingKeyword(pos, expected, {"INSERT", "DELETE", "UPDATE"});
    if (event < 0)
        throw InternalException("create trigger event must be insert, delete or update, please check");
    // The index is cast to the enum, so its values must run INSERT, DELETE, UPDATE in this order.
    return static_cast<TriggerEvent>(event);
}

/// [FOLLOWS other] [PRECEDES other]: the later clause wins.
bool parseTriggerOrder(IParser::Pos & pos, Expected & expected, ASTCreateTrigger & trigger)
{
    if (readKeyword(pos, expected, "FOLLOWS"))
    {
        trigger._trigger_order = TriggerOrder::T_Follows;
        if (!ParserSqlCommonName(pos, expected, trigger._other_trigger_name, false))
            return false;
    }
    // Both clauses may appear, and PRECEDES then overwrites the order and name set by FOLLOWS, so
    // FOLLOWS a PRECEDES b leaves T_Precedes and b.
    if (readKeyword(pos, expected, "PRECEDES"))
    {
        trigger._trigger_order = TriggerOrder::T_Precedes;
        if (!ParserSqlCommonName(pos, expected, trigger._other_trigger_name, false))
            return false;
    }
    return true;
}

}

/// CREATE [DEFINER = name] TRIGGER [IF NOT EXISTS] name {BEFORE | AFTER} {INSERT | UPDATE | DELETE}
///     ON table FOR EACH ROW [FOLLOWS other] [PRECEDES other] body
bool ParserCreateTriggerQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String definer;
    if (!parseDefinerHead(pos, expected, "CREATE", "TRIGGER", definer))
        return false;

    auto trigger = std::make_shared<ASTCreateTrigger>();
    trigger->_definer_name = std::move(definer);
    trigger->_if_not_exists = readKeyword(pos, expected, "IF NOT EXISTS");
    if (!ParserSqlCommonName(pos, expected, trigger->_trigger_name, false))
        return false;
    trigger->_trigger_time = readTriggerTime(pos, expected);
    trigger->_trigger_event = readTriggerEvent(pos, expected);

    // The table name is a compound identifier, so a qualified name such as db.t is accepted.
    if (!readKeyword(pos, expected, "ON") || !ParserCompoundIdentifier(false).parse(pos, trigger->_tbl_name, expected)
        || !readKeyword(pos, expected, "FOR EACH ROW") || !parseTriggerOrder(pos, expected, *trigger)
        || !parseRoutineBody(pos, trigger->_body, expected))
        return false;
    node = std::move(trigger);
    return true;
}

/// DROP TRIGGER [IF EXISTS] name
bool ParserDropTriggerQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DROP TRIGGER"))
        return false;
    auto drop = std::make_shared<ASTDropTrigger>();
    drop->_if_exists = readKeyword(pos, expected, "IF EXISTS");
    // The trigger name is read as a compound identifier too, unlike the plain names used for
    // procedures and functions.
    if (!ParserCompoundIdentifier(false).parse(pos, drop->_trigger_name, expected))
        return false;
    node = std::move(drop);
    return true;
}

}
