/*
 * Turns stored-program nodes (cursor OPEN/CLOSE, GET DIAGNOSTICS and its items, and trigger,
 * procedure, function and event DDL) into statement-like text for tests. printRoutineNode switches
 * on the node kind, casts the node to its concrete type and hands it to a file-local helper. The
 * helpers build strings from the node's fields and map enum fields to words through nameOf tables
 * indexed by the enum's numeric value. Child nodes are printed by recursing through printPlSql or
 * printTree. Kinds it does not handle yield std::nullopt, so the caller can fall back to another
 * printer.
 */
#include "parser/mysql/plsql/tests/routine_tree_printer.h"

#include <cstddef>

#include "parser/mysql/plsql/ast_event.h"
#include "parser/mysql/plsql/ast_pl_cursor.h"
#include "parser/mysql/plsql/ast_routine_query.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

using namespace vexo::sql::myparser;

namespace
{

/// names[value], or "?" past the end.
template <size_t N, typename Enum>
std::string nameOf(const char * const (&names)[N], Enum value)
{
    // The enum goes through size_t, so a negative underlying value becomes a huge index and also
    // prints "?".
    const auto index = static_cast<size_t>(value);
    return index < N ? names[index] : "?";
}

std::string printItem(const ASTPLGetDiagnositicsInfoItem & item)
{
    // Indexed by the _item_name value, so the entries must line up with the enum's values;
    // I_Unknown is handled before any indexing.
    static const char * const names[]
        = {"NUMBER",       "ROW_COUNT",   "CLASS_ORIGIN",       "SUBCLASS_ORIGIN",   "RETURNED_SQLSTATE",
           "MESSAGE_TEXT", "MYSQL_ERRNO", "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
           "CATALOG_NAME", "SCHEMA_NAME", "TABLE_NAME",         "COLUMN_NAME",       "CURSOR_NAME"};
    // An item with no recognised name prints only its target variable.
    if (item._item_name == ASTPLGetDiagnositicsInfoItem::I_Unknown)
        return item._target;
    // For example, target m naming MESSAGE_TEXT prints "m MESSAGE_TEXT".
    return item._target + " " + nameOf(names, item._item_name);
}

std::string printDiagnostics(const ASTPLGetDiagnositics & diagnostics)
{
    // Each area word carries its trailing space, so the empty third entry leaves just "GET
    // DIAGNOSTICS ".
    static const char * const areas[] = {"CURRENT ", "STACKED ", ""};
    std::string out = "GET " + nameOf(areas, diagnostics._diag_type) + "DIAGNOSTICS ";
    // Condition items print with the condition number before their list. When both lists are set,
    // both branches run and the statement items are appended after the condition items.
    if (diagnostics._cond_items)
        out += "CONDITION " + std::to_string(diagnostics._cond_number) + " " + printPlSql(diagnostics._cond_items);
    if (diagnostics._stmt_items)
        out += printPlSql(diagnostics._stmt_items);
    return out;
}

/// "CREATE [DEFINER=name ][IF NOT EXISTS ]"
std::string printCreateHead(const String & definer, bool if_not_exists)
{
    // Each optional part carries its trailing space, so callers can append the object keyword
    // directly; an empty definer drops the DEFINER part.
    return "CREATE " + (definer.empty() ? "" : "DEFINER=" + definer + " ") + (if_not_exists ? "IF NOT EXISTS " : "");
}

/// " {characteristics}" when there are any.
std::string printCharacteristics(const ASTPtr & options)
{
    // An absent characteristics node prints nothing, so the leading space appears only when
    // something follows it.
    return options ? " " + printTree(options) : "";
}

std::string printTrigger(const ASTCreateTrigger & trigger)
{
    // FOLLOWS and PRECEDES carry their surrounding spaces, and the other trigger name is appended
    // straight after them. With the empty last order entry and an empty name, the text runs from
    // the table name straight to " DO ".
    static const char * const times[] = {"BEFORE", "AFTER", "<no time>"};
    static const char * const events[] = {"INSERT", "DELETE", "UPDATE", "<no event>"};
    static const char * const orders[] = {" FOLLOWS ", " PRECEDES ", ""};
    return printCreateHead(trigger._definer_name, trigger._if_not_exists) + "TRIGGER " + trigger._trigger_name + " "
        + nameOf(times, trigger._trigger_time) + " " + nameOf(events, trigger._trigger_event) + " ON "
        + printTree(trigger._tbl_name) + nameOf(orders, trigger._trigger_order) + trigger._other_trigger_name + " DO "
        + printPlSql(trigger._body);
}

std::string printParameter(const ProcedureProcParameter & parameter)
{
    // The fourth mode entry is empty, so a parameter with that mode prints only its name and type,
    // e.g. "b TEXT".
    static const char * const modes[] = {"IN ", "OUT ", "INOUT ", ""};
    return nameOf(modes, parameter._inout_type) + parameter._param_name + " " + printTree(parameter._param_type);
}

std::string printProcedure(const ASTCreateProcedure & procedure)
{
    return printCreateHead(procedure._definer_user, procedure._if_not_exists) + "PROCEDURE " + procedure._sp_name + "("
        + printPlSql(procedure._proc_params) + ")" + printCharacteristics(procedure._charactistic_options) + " DO "
        + printPlSql(procedure._routine_body);
}

std::string printFunction(const ASTCreateFunction & function)
{
    const std::string head
        = printCreateHead(function._definer_user, function._if_not_exists) + "FUNCTION " + function._function_name;
    // A loadable function prints no parameters, return type or body; only the "RETURNS <loadable>"
    // marker follows the name.
    if (function._is_loadable_function)
        return head + " RETURNS <loadable>";
    return head + "(" + printPlSql(function._function_params) + ") RETURNS " + printTree(function._return_type)
        + printCharacteristics(function._charactistic_options) + " DO " + printPlSql(function._routine_body);
}

std::string ifExists(bool if_exists)
{
    return if_exists ? "IF EXISTS " : "";
}

std::string printSchedule(const EventSchedulerInfoPtr & schedule)
{
    // Indexed by _e_interval, so this order must follow the interval enum's values: compound units
    // first, then single units, then "NULL".
    static const char * const units[] = {"DAY_HOUR",
                                         "DAY_MICROSECOND",
                                         "DAY_MINUTE",
                                         "DAY_SECOND",
                                         "HOUR_MICROSECOND",
                                         "HOUR_MINUTE",
                                         "HOUR_SECOND",
                                         "MINUTE_MICROSECOND",
                                         "MINUTE_SECOND",
                                         "SECOND_MICROSECOND",
                                         "YEAR_MONTH",
                                         "DAY",
                                         "WEEK",
                                         "HOUR",
                                         "MINUTE",
                                         "MONTH",
                                         "QUARTER",
                                         "SECOND",
                                         "MICROSECOND",
                                         "YEAR",
                                         "NULL"};
    // A missing schedule prints a placeholder instead of being dereferenced.
    if (!schedule)
        return "<no schedule>";
    // Only the AT kind is tested here; every other _s_type is treated as an EVERY schedule and
    // downcast to it.
    if (schedule->_s_type == EventSchedulerInfo::S_AT)
        return "AT " + printTree(static_cast<const EventAtSchedulerInfo &>(*schedule)._at_expr);
    const auto & every = static_cast<const EventEverySchedulerInfo &>(*schedule);
    // For example, an every expression 1 with unit DAY prints "EVERY 1 DAY", followed by the
    // optional STARTS and ENDS parts.
    std::string out = "EVERY " + printTree(every._every_expr) + " " + nameOf(units, every._e_interval);
    if (every._starts_expr)
        out += " STARTS " + printTree(every._starts_expr);
    if (every._ends_expr)
        out += " ENDS " + printTree(every._ends_expr);
    return out;
}

/// "[DEFINER u ]name schedule COMPLETION completion status [COMMENT 'c'] DO body"
std::string printEventInfo(const ExtraEventInfoPtr & info)
{
    static const char * const completions[] = {"DEFAULT", "NOT PRESERVE", "PRESERVE"};
    static const char * const statuses[] = {"ENABLED", "DISABLED", "DISABLED ON SLAVE"};
    // A missing event info prints a placeholder instead of being dereferenced.
    if (!info)
        return "<no info>";
    // Unlike printCreateHead, the definer prints here without "=", as "DEFINER u ".
    std::string out = info->_event_user.empty() ? "" : "DEFINER " + info->_event_user + " ";
    out += info->_event_name + " " + printSchedule(info->_scheduler_info) + " COMPLETION "
        + nameOf(completions, info->_on_completion) + " " + nameOf(statuses, info->_status);
    // The comment appears only when it is non-empty, and it is wrapped in single quotes as it
    // stands.
    if (!info->_comment.empty())
        out += " COMMENT '" + info->_comment + "'";
    return out + " DO " + printPlSql(info->_event_body);
}

}

std::optional<std::string> printRoutineNode(const IAST & node)
{
    // Each case casts statically on the strength of _kind, so the kind tag must match the node's
    // real type.
    switch (node._kind)
    {
        case T_PLOpenCursorStmt:
            return "OPEN " + static_cast<const ASTPLOpenCursorStmt &>(node)._cursor_name;
        case T_PLCloseCursorStmt:
            return "CLOSE " + static_cast<const ASTPLCloseCursorStmt &>(node)._cursor_name;
        case T_PLGetDiagnositics:
            return printDiagnostics(static_cast<const ASTPLGetDiagnositics &>(node));
        case T_PLGetDiagnositicsInfoItem:
            return printItem(static_cast<const ASTPLGetDiagnositicsInfoItem &>(node));
        case T_CreateTrigger:
            return printTrigger(static_cast<const ASTCreateTrigger &>(node));
        case T_DropTrigger:
        {
            const auto & drop = static_cast<const ASTDropTrigger &>(node);
            // The trigger name is a child node printed through printTree, while the procedure,
            // function and event drops print plain name strings.
            return "DROP TRIGGER " + ifExists(drop._if_exists) + printTree(drop._trigger_name);
        }
        case T_ProcedureProcParameter:
            return printParameter(static_cast<const ProcedureProcParameter &>(node));
        case T_CreateProcedure:
            return printProcedure(static_cast<const ASTCreateProcedure &>(node));
        case T_AlterProcedure:
        {
            const auto & alter = static_cast<const ASTAlterProcedure &>(node);
            return "ALTER PROCEDURE " + alter._sp_name + printCharacteristics(alter._charactistic_options);
        }
        case T_DropProcedure:
        {
            const auto & drop = static_cast<const ASTDropProcedure &>(node);
            return "DROP PROCEDURE " + ifExists(drop._if_exists) + drop._sp_name;
        }
        case T_CreateFunction:
            return printFunction(static_cast<const ASTCreateFunction &>(node));
        case T_AlterFunction:
        {
            const auto & alter = static_cast<const ASTAlterFunction &>(node);
            return "ALTER FUNCTION " + alter._func_name + printCharacteristics(alter._charactistic_options);
        }
        case T_DropFunction:
        {
            const auto & drop = static_cast<const ASTDropFunction &>(node);
            return "DROP FUNCTION " + ifExists(drop._if_exists) + drop._func_name;
        }
        case T_CreateEvent:
        {
            const auto & event = static_cast<const ASTCreateEvent &>(node);
            // IF NOT EXISTS comes before the event info, so the DEFINER part lands after it, as in
            // "CREATE EVENT IF NOT EXISTS DEFINER u e ...".
            return std::string("CREATE EVENT ") + (event._if_not_exists ? "IF NOT EXISTS " : "")
                + printEventInfo(event._extra_info);
        }
        case T_AlterEvent:
            // ALTER EVENT reuses the same event-info layout, with no IF NOT EXISTS part.
            return "ALTER EVENT " + printEventInfo(static_cast<const ASTAlterEvent &>(node)._extra_info);
        case T_DropEvent:
        {
            const auto & drop = static_cast<const ASTDropEvent &>(node);
            return "DROP EVENT " + ifExists(drop._if_exists) + drop._event_name;
        }
        default:
            // nullopt marks an unhandled kind; it is not the same as empty text.
            return std::nullopt;
    }
}

}
