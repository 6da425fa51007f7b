/*
 * Parses CREATE, ALTER and DROP EVENT into event nodes. CREATE and ALTER share one path:
 * parseDefinerHead reads the head and any definer, then parseEventTail makes an ExtraEventInfo
 * record holding the definer and passes it to ParserEventOption. That function reads the name,
 * schedule, completion and status words, comment and DO body into the record. The schedule is kept
 * as either an AT or an EVERY scheduler-info object. The AST node is created only after the whole
 * tail parses, so a failed parse leaves `node` untouched, while a missing EVERY unit throws
 * instead of returning false.
 */
#include "parser/mysql/plsql/parser_event_query.h"

#include "common/exception.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/plsql/routine_body.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// One unit word of EVERY and its value.
struct EveryUnit
{
    StaticText word;
    EventInterval unit;
};

/// The units of EVERY, in the order they are tried.
constexpr EveryUnit EVERY_UNITS[] = {
    {"YEAR", INTERVAL_YEAR},
    {"QUARTER", INTERVAL_QUARTER},
    {"MONTH", INTERVAL_MONTH},
    {"DAY", INTERVAL_DAY},
    {"HOUR", INTERVAL_HOUR},
    {"MINUTE", INTERVAL_MINUTE},
    {"WEEK", INTERVAL_WEEK},
    {"SECOND", INTERVAL_SECOND},
    {"YEAR_MONTH", INTERVAL_YEAR_MONTH},
    {"DAY_HOUR", INTERVAL_DAY_HOUR},
    {"DAY_MINUTE", INTERVAL_DAY_MINUTE},
    {"DAY_SECOND", INTERVAL_DAY_SECOND},
    {"HOUR_MINUTE", INTERVAL_HOUR_MINUTE},
    {"HOUR_SECOND", INTERVAL_HOUR_SECOND},
    {"MINUTE_SECOND", INTERVAL_MINUTE_SECOND},
};

// Shared wrapper so every expression in this file is read with the same ParserExpression setting.
bool parseExpression(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserExpression(false).parse(pos, node, expected);
}

/// unit: one of EVERY_UNITS; anything else throws.
EventInterval parseEveryUnit(IParser::Pos & pos, Expected & expected)
{
    // The first word in table order that matches wins; when none does, an InternalException is
    // thrown, so the caller gets no false return to recover from.
    for (const auto & [word, unit] : EVERY_UNITS)
        if (readKeyword(pos, expected, word))
            return unit;
    throw InternalException("miss input interval in every stmt");
}

/// expr unit [STARTS expr] [ENDS expr]
EventSchedulerInfoPtr parseEvery(IParser::Pos & pos, Expected & expected)
{
    auto every = std::make_shared<EventEverySchedulerInfo>();
    // The interval amount comes before its unit, as in EVERY 2 HOUR.
    if (!parseExpression(pos, every->_every_expr, expected))
        return nullptr;
    every->_e_interval = parseEveryUnit(pos, expected);
    // STARTS and ENDS are optional, but once either keyword is read its expression is required;
    // any failure yields nullptr.
    if (readKeyword(pos, expected, "STARTS") && !parseExpression(pos, every->_starts_expr, expected))
        return nullptr;
    if (readKeyword(pos, expected, "ENDS") && !parseExpression(pos, every->_ends_expr, expected))
        return nullptr;
    return every;
}

/// [AT expr] [EVERY expr unit [STARTS expr] [ENDS expr]]; a later EVERY replaces AT.
bool parseSchedule(IParser::Pos & pos, Expected & expected, ExtraEventInfo & info)
{
    // AT is tried before EVERY; when both are present, the EVERY object overwrites the AT one in
    // _scheduler_info.
    if (readKeyword(pos, expected, "AT"))
    {
        auto at = std::make_shared<EventAtSchedulerInfo>();
        if (!parseExpression(pos, at->_at_expr, expected))
            return false;
        info._scheduler_info = std::move(at);
    }
    if (readKeyword(pos, expected, "EVERY"))
    {
        auto every = parseEvery(pos, expected);
        if (!every)
            return false;
        info._scheduler_info = std::move(every);
    }
    return true;
}

/// [ON COMPLETION PRESERVE] [ON COMPLETION NOT PRESERVE] [ENABLE] [DISABLE ON SLAVE] [DISABLE]
void parseCompletionAndStatus(IParser::Pos & pos, Expected & expected, ExtraEventInfo & info)
{
    // Each phrase is tried once in this fixed order and a later match overwrites an earlier one,
    // so ENABLE DISABLE leaves DISABLED. DISABLE ON SLAVE must be tried before DISABLE, or DISABLE
    // would be taken alone and leave ON SLAVE unread. None of these steps can fail, so nothing is
    // returned.
    if (readKeyword(pos, expected, "ON COMPLETION PRESERVE"))
        info._on_completion = ExtraEventInfo::ON_COMPLETION_RESERVE;
    if (readKeyword(pos, expected, "ON COMPLETION NOT PRESERVE"))
        info._on_completion = ExtraEventInfo::ON_COMPLETION_DROP;
    if (readKeyword(pos, expected, "ENABLE"))
        info._status = ExtraEventInfo::ENABLED;
    if (readKeyword(pos, expected, "DISABLE ON SLAVE"))
        info._status = ExtraEventInfo::SLAVESIDE_DISABLE;
    if (readKeyword(pos, expected, "DISABLE"))
        info._status = ExtraEventInfo::DISABLED;
}

/// A new event record of `definer`, filled by the event tail; empty when the tail does not parse.
ExtraEventInfoPtr parseEventTail(IParser::Pos & pos, Expected & expected, String && definer)
{
    auto info = std::make_shared<ExtraEventInfo>();
    // The definer from the head is moved in before the tail is read; if the tail fails, the partly
    // filled record is dropped and nullptr returned.
    info->_event_user = std::move(definer);
    if (!ParserEventOption(pos, expected, info))
        return nullptr;
    return info;
}

}

/// event_tail: name ON SCHEDULE schedule [completion] [status] [COMMENT 'text'] DO body
bool ParserEventOption(IParser::Pos & pos, Expected & expected, const ExtraEventInfoPtr & info)
{
    // Name, ON SCHEDULE and a schedule are required in that order; parseSchedule can throw for a
    // bad EVERY unit.
    if (!ParserSqlCommonName(pos, expected, info->_event_name, false) || !readKeyword(pos, expected, "ON SCHEDULE")
        || !parseSchedule(pos, expected, *info))
        return false;
    parseCompletionAndStatus(pos, expected, *info);
    // COMMENT is optional, but once read it must be followed by a string value.
    if (readKeyword(pos, expected, "COMMENT") && !parseStringValue(pos, expected, info->_comment))
        return false;
    // DO and the routine body are the last required pieces, and their result is the function's
    // result.
    return readKeyword(pos, expected, "DO") && parseRoutineBody(pos, info->_event_body, expected);
}

/// CREATE [DEFINER = user] EVENT [IF NOT EXISTS] event_tail
bool ParserCreateEventQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String definer;
    if (!parseDefinerHead(pos, expected, "CREATE", "EVENT", definer))
        return false;
    // Only CREATE accepts IF NOT EXISTS; it is read between the head and the event name and held
    // in a local until the tail parses.
    const bool if_not_exists = readKeyword(pos, expected, "IF NOT EXISTS");
    auto info = parseEventTail(pos, expected, std::move(definer));
    if (!info)
        return false;
    auto event = std::make_shared<ASTCreateEvent>();
    event->_if_not_exists = if_not_exists;
    event->_extra_info = std::move(info);
    node = std::move(event);
    return true;
}

/// ALTER [DEFINER = user] EVENT event_tail
bool ParserAlterEventQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String definer;
    // ALTER has no IF NOT EXISTS, so the tail starts right after the head.
    if (!parseDefinerHead(pos, expected, "ALTER", "EVENT", definer))
        return false;
    auto info = parseEventTail(pos, expected, std::move(definer));
    if (!info)
        return false;
    auto event = std::make_shared<ASTAlterEvent>();
    event->_extra_info = std::move(info);
    node = std::move(event);
    return true;
}

/// DROP EVENT [IF EXISTS] name
bool ParserDropEventQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DROP EVENT"))
        return false;
    auto event = std::make_shared<ASTDropEvent>();
    // IF EXISTS is optional and only sets the flag; the name after it is required.
    event->_if_exists = readKeyword(pos, expected, "IF EXISTS");
    if (!ParserSqlCommonName(pos, expected, event->_event_name, false))
        return false;
    node = std::move(event);
    return true;
}

}
