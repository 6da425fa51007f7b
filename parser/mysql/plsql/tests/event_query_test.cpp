/*
 * Tests CREATE, ALTER and DROP EVENT end to end. Most cases compare the print of one statement
 * with its expected text. Others use parseMultiQueryForCorvane to see how a request of several
 * statements splits into results. The print shows defaults the input left out, such as COMPLETION
 * DEFAULT and ENABLED. Errors that are raised rather than ending in "<failed>" are read through
 * errorOf, and the last tests clone trees and bound events nested in event bodies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/string_util.h"
#include "common/tests/internal_error.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/ast_event.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/parse_query.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// Gives the message of the internal error raised while parsing and printing one statement, so a
// test can tell a raised error apart from an ordinary "<failed>".
std::optional<String> errorOf(const char * text)
{
    return test_support::internalErrorOf([&] { printPlSqlStatement(text); });
}

TEST(EventQuery, Schedules)
{
    // Only the last of AT and EVERY is kept, STARTS and ENDS each need an expression after them,
    // and a quoted interval with a compound unit such as HOUR_MINUTE is printed as written.
    expectPlSqlStatements({
        {"CREATE EVENT e ON SCHEDULE EVERY 1 HOUR DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 HOUR COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"create event if not exists `purge log` on schedule every 2 day starts '2026-01-01 00:00:00' "
         "ends CURRENT_TIMESTAMP + INTERVAL 1 YEAR do delete from log",
         "CREATE EVENT IF NOT EXISTS purge log EVERY 2 DAY STARTS '2026-01-01 00:00:00' ENDS "
         "plus(CURRENT_TIMESTAMP, toIntervalYear(1)) COMPLETION DEFAULT ENABLED DO DELETE FROM log"},
        {"CREATE EVENT e ON SCHEDULE EVERY '1:30' HOUR_MINUTE ENDS NOW() DO DELETE FROM t",
         "CREATE EVENT e EVERY '1:30' HOUR_MINUTE ENDS NOW() COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR DO UPDATE t SET a = 1",
         "CREATE EVENT e AT plus(CURRENT_TIMESTAMP, toIntervalHour(1)) COMPLETION DEFAULT ENABLED DO UPDATE [t] SET "
         "[a = 1]"},
        /// A later EVERY replaces AT; no schedule at all is accepted.
        {"CREATE EVENT e ON SCHEDULE AT x EVERY 1 HOUR DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 HOUR COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE DO DELETE FROM t",
         "CREATE EVENT e <no schedule> COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        /// The name is one identifier and ON SCHEDULE must follow it.
        {"CREATE EVENT db.e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e EVERY 1 DAY DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE AT DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY STARTS DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ENDS DO DELETE FROM t", "<failed>"},
    });
}

TEST(EventQuery, EveryUnits)
{
    // The lower-case "week" checks that a unit word in lower case is read and printed upper-case,
    // as ToUpper gives it.
    for (const char * word : {"YEAR", "QUARTER", "MONTH", "DAY", "HOUR", "MINUTE", "week", "SECOND", "YEAR_MONTH",
                              "DAY_HOUR", "DAY_MINUTE", "DAY_SECOND", "HOUR_MINUTE", "HOUR_SECOND", "MINUTE_SECOND"})
    {
        const std::string text = std::string("CREATE EVENT e ON SCHEDULE EVERY 3 ") + word + " DO DELETE FROM t";
        EXPECT_EQ(printPlSqlStatement(text),
                  "CREATE EVENT e EVERY 3 " + ToUpper(word) + " COMPLETION DEFAULT ENABLED DO DELETE FROM t")
            << text;
    }
}

TEST(EventQuery, AMissingUnitIsAnError)
{
    // A missing unit, MICROSECOND, DAY_MICROSECOND and the plural HOURS all raise this one error
    // instead of giving "<failed>", on ALTER EVENT as on CREATE EVENT.
    for (const char * text : {
             "CREATE EVENT e ON SCHEDULE EVERY 5 DO DELETE FROM t",
             "CREATE EVENT e ON SCHEDULE EVERY 5 MICROSECOND DO DELETE FROM t",
             "CREATE EVENT e ON SCHEDULE EVERY 5 DAY_MICROSECOND DO DELETE FROM t",
             "CREATE EVENT e ON SCHEDULE EVERY 5 HOURS DO DELETE FROM t",
             "ALTER EVENT e ON SCHEDULE EVERY 5",
         })
        EXPECT_EQ(errorOf(text), "miss input interval in every stmt") << text;

    /// Through the request entry the statement is not parsed, and nothing of it runs on.
    std::vector<ParserResType> res;
    MyParserQuery parser(false);
    // The call returns false, yet res gets one result for each statement; for the event the third
    // element is false and the second holds its text up to its ";".
    EXPECT_FALSE(
        parseMultiQueryForCorvane(parser, "SELECT 1; CREATE EVENT e ON SCHEDULE EVERY 5 DO DELETE FROM t;", 63, res));
    ASSERT_EQ(res.size(), 2u);
    EXPECT_FALSE(std::get<2>(res[1]));
    EXPECT_EQ(std::get<1>(res[1]), "CREATE EVENT e ON SCHEDULE EVERY 5 DO DELETE FROM t;");
}

TEST(EventQuery, CompletionStatusAndComment)
{
    // A later ON COMPLETION, or a later ENABLE or DISABLE, replaces an earlier one, and ON SLAVE
    // prints after DISABLED. The clauses must come as ON COMPLETION, then ENABLE or DISABLE, then
    // COMMENT, and COMMENT needs a string.
    expectPlSqlStatements({
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ON COMPLETION PRESERVE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION PRESERVE ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ON COMPLETION NOT PRESERVE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION NOT PRESERVE ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ON COMPLETION PRESERVE ON COMPLETION NOT PRESERVE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION NOT PRESERVE ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ENABLE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT DISABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE ON SLAVE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT DISABLED ON SLAVE DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ENABLE DISABLE DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT DISABLED DO DELETE FROM t"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY ON COMPLETION PRESERVE DISABLE COMMENT 'nightly ''purge''' "
         "DO DELETE FROM t",
         "CREATE EVENT e EVERY 1 DAY COMPLETION PRESERVE DISABLED COMMENT 'nightly 'purge'' DO DELETE FROM t"},
        /// Clauses out of their order are not read, and DO is then missing.
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE ON COMPLETION PRESERVE DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY COMMENT 'c' ENABLE DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY COMMENT DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY COMMENT 5 DO DELETE FROM t", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY", "<failed>"},
    });
}

TEST(EventQuery, DefinerAlterAndDrop)
{
    // The definer prints after EVENT, and a backquoted name loses its quotes. DROP EVENT reads one
    // identifier, so db.e stops after db and leaves .e unread, while ALTER EVENT needs the same ON
    // SCHEDULE ... DO tail as CREATE.
    expectPlSqlStatements({
        {"CREATE DEFINER = admin EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t",
         "CREATE EVENT DEFINER admin e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"CREATE DEFINER = `root` EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t",
         "CREATE EVENT DEFINER root e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        {"CREATE DEFINER = 'root'@'localhost' EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t", "<failed>"},
        {"CREATE DEFINER = root@localhost EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t", "<failed>"},
        {"CREATE DEFINER root EVENT e ON SCHEDULE EVERY 1 DAY DO DELETE FROM t", "<failed>"},
        {"ALTER DEFINER = u EVENT e ON SCHEDULE EVERY 1 WEEK DISABLE DO DELETE FROM t",
         "ALTER EVENT DEFINER u e EVERY 1 WEEK COMPLETION DEFAULT DISABLED DO DELETE FROM t"},
        {"ALTER EVENT e ON SCHEDULE AT '2030-01-01' DO DELETE FROM t",
         "ALTER EVENT e AT '2030-01-01' COMPLETION DEFAULT ENABLED DO DELETE FROM t"},
        /// ALTER EVENT needs the whole tail, ON SCHEDULE and DO included.
        {"ALTER EVENT e RENAME TO f", "<failed>"},
        {"ALTER EVENT e ENABLE", "<failed>"},
        {"DROP EVENT e", "DROP EVENT e"},
        {"DROP EVENT IF EXISTS `nightly`", "DROP EVENT IF EXISTS nightly"},
        {"DROP EVENT db.e", "DROP EVENT db | .e"},
        {"DROP EVENT", "<failed>"},
        {"DROP EVENT IF EXISTS", "<failed>"},
    });
}

TEST(EventQuery, Bodies)
{
    // The body is one statement: a plain one, a BEGIN ... END block or a labelled LOOP, while SHOW
    // TABLES and an empty body fail. Inside the block, DECLARE prints as VAR in a list of its own
    // ahead of the other statements.
    expectPlSqlStatements({
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO INSERT INTO t VALUES (1)",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO INSERT INTO t VALUES [[1]]"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN END;",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO BEGIN []"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DECLARE n INT DEFAULT 0; IF n > 10 THEN DELETE FROM t; "
         "END IF; END;",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO BEGIN [[VAR n INT DEFAULT 0], IF greater(n, 10) "
         "THEN DELETE FROM t END IF]"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO l: LOOP END LOOP l;",
         "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO l: LOOP []"},
        /// A body that begins with BEGIN is a whole block or the statement fails:
        /// BEGIN is never read as the start of a transaction.
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN;", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN WORK", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END;", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN END", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO", "<failed>"},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SHOW TABLES", "<failed>"},
    });
}

/// A request holding an event with a block and more statements: the block
/// stays inside its event, and the statements after it are their own.
TEST(EventQuery, BlocksStayInsideTheirEventInARequest)
{
    const String request = "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN IF a THEN DELETE FROM t; END IF; END;\n"
                           "DROP EVENT e;";
    std::vector<ParserResType> res;
    MyParserQuery parser(false);
    // The length passed is that of the whole request, so both statements are read.
    ASSERT_TRUE(parseMultiQueryForCorvane(parser, request, request.size(), res));
    ASSERT_EQ(res.size(), 2u);
    // The first result's text runs to the block's closing ";", which shows that the ";" inside the
    // block did not end the event.
    EXPECT_EQ(std::get<1>(res[0]),
              "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN IF a THEN DELETE FROM t; END IF; END;");
    EXPECT_EQ(printPlSql(std::get<0>(res[0])),
              "CREATE EVENT e EVERY 1 DAY COMPLETION DEFAULT ENABLED DO BEGIN [IF a THEN DELETE FROM t END IF]");
    /// The name is the last token DROP EVENT looks at.
    EXPECT_EQ(std::get<1>(res[1]), "DROP EVENT e");

    /// A block that is not a whole block fails as one statement, the rest of the request with it.
    const String broken = "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END; SELECT 1;";
    res.clear();
    // The call fails and res holds a single result whose text is the whole broken request through
    // "SELECT 1;", so no result of its own is made for SELECT 1.
    EXPECT_FALSE(parseMultiQueryForCorvane(parser, broken, broken.size(), res));
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(std::get<1>(res[0]), broken);
}

TEST(EventQuery, CloneIsDeep)
{
    // The cases are a CREATE with every clause and a block body, an ALTER with a definer, an ALTER
    // with nothing between ON SCHEDULE and DO, and a DROP.
    for (const char * text : {
             "CREATE EVENT IF NOT EXISTS e ON SCHEDULE EVERY 1 DAY STARTS a ENDS b ON COMPLETION PRESERVE DISABLE "
             "COMMENT 'c' DO BEGIN IF x THEN DELETE FROM t; END IF; END;",
             "ALTER DEFINER = u EVENT e ON SCHEDULE AT NOW() DO DELETE FROM t",
             "ALTER EVENT e ON SCHEDULE DO DELETE FROM t",
             "DROP EVENT IF EXISTS e",
         })
    {
        MyParserQuery rule(false);
        const ASTPtr node = parseWithRule(rule, text).node;
        ASSERT_TRUE(node) << text;
        const ASTPtr copy = node->clone();
        EXPECT_EQ(copy->_kind, node->_kind);
        EXPECT_EQ(printPlSql(copy), printPlSql(node)) << text;
        // DROP EVENT has no _extra_info to compare, so only its kind and print are checked.
        if (node->_kind == T_DropEvent)
            continue;
        // CREATE and ALTER each keep their event data in an _extra_info of their own node type,
        // chosen here by _kind before the cast.
        const auto & info = node->_kind == T_CreateEvent ? node->Cast<ASTCreateEvent>()._extra_info
                                                         : node->Cast<ASTAlterEvent>()._extra_info;
        const auto & copied = copy->_kind == T_CreateEvent ? copy->Cast<ASTCreateEvent>()._extra_info
                                                           : copy->Cast<ASTAlterEvent>()._extra_info;
        // These compare pointers: the copy must hold its own event data, body and schedule, not
        // the original's.
        EXPECT_NE(info, copied);
        EXPECT_NE(info->_event_body, copied->_event_body);
        // The schedule is compared only when the original has one; an event read with nothing
        // between ON SCHEDULE and DO prints as having no schedule.
        if (info->_scheduler_info)
        {
            EXPECT_NE(info->_scheduler_info, copied->_scheduler_info);
        }
    }
}

}

/// An event whose body is an event, and so on: the nesting ends in a clean
/// failure, under the depth limit of the request entry and, without one, at
/// the stack guard.
TEST(EventQuery, NestedEventsAreBounded)
{
    std::string text;
    // Each repetition opens one more event whose body is the next CREATE, since parseRoutineBody
    // takes a plain statement, another CREATE included, as a body; the text nests 100000 levels
    // before DELETE FROM t.
    for (int i = 0; i < 100000; ++i)
        text += "CREATE EVENT e ON SCHEDULE DO ";
    text += "DELETE FROM t";

    std::vector<ParserResType> res;
    MyParserQuery parser(false);
    // Through the request entry the nesting ends in one result marked as not parsed, and the call
    // returns false.
    EXPECT_FALSE(parseMultiQueryForCorvane(parser, text, text.size(), res));
    ASSERT_EQ(res.size(), 1u);
    EXPECT_FALSE(std::get<2>(res[0]));

    // Parsed outside the request entry, the same text ends in a raised depth error, which errorOf
    // returns as its message.
    EXPECT_EQ(errorOf(text.c_str()), "Query is nested too deeply");
}
