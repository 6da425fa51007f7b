/*
 * Tests parseRoutineBody, the reader for a routine's body, and how routine statements split a
 * request that holds several statements. A body is either a compound block, which reads its own
 * closing separator, or one plain statement, which leaves its separator unread. Text that starts
 * with BEGIN must be a block. Requests are split with the top rule, and each statement is marked
 * as parsed or not. Very deep nesting must end in an internal error through the reader and in a
 * single failed statement through the request.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/routine_body.h"
#include "parser/parse_query.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

std::string printBody(const std::string & text)
{
    // The reader runs as a rule, so a body that fails restores the position and prints "<failed>".
    return printPlSqlReader(parseRoutineBody, text);
}

TEST(RoutineBody, BlockOrPlainStatement)
{
    // A block reads its own ";", and whatever follows it shows after " | ". Empty text and a bare
    // END are not a body.
    const PrintCase cases[] = {
        {"BEGIN END;", "BEGIN []"},
        {"l: LOOP END LOOP l; SELECT 1", "l: LOOP [] | SELECT 1"},
        {"RETURN a + 1;", "RETURN plus(a, 1)"},
        {"WHILE a DO END WHILE;", "WHILE a DO []"},
        /// A plain statement leaves its ";" to the statement list.
        {"SELECT 1;", "{SELECT [1]} | ;"},
        {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE equals(a, 1)"},
        {"", "<failed>"},
        {"END;", "<failed>"},
    };
    for (const PrintCase & c : cases)
        EXPECT_EQ(printBody(c.input), c.printed) << c.input;
}

/// A body that begins with BEGIN is a block or nothing: never the one-word
/// transaction statement with the block's contents left behind.
TEST(RoutineBody, BeginIsAlwaysABlock)
{
    // Each of these fails: bodies with plain statements, a block that lacks its closing "END;",
    // and the forms BEGIN, BEGIN; and BEGIN WORK.
    for (const char * text : {"BEGIN SELECT 1; END;", "BEGIN", "BEGIN;", "BEGIN WORK", "begin work;",
                              "BEGIN DECLARE x INT; END", "BEGIN IF a THEN LEAVE l; END IF; SET x = 1; END;"})
        EXPECT_EQ(printBody(text), "<failed>") << text;
}

/// Each statement of a request: "text" when parsed, "!text" when not.
std::vector<std::string> splitRequest(const std::string & request)
{
    MyParserQuery top;
    std::vector<ParserResType> res;
    // res receives one tuple per statement: the tree, the statement's text, and whether it parsed.
    parseMultiQueryForCorvane(top, request, request.size(), res);
    std::vector<std::string> statements;
    statements.reserve(res.size());
    for (const auto & [tree, text, parsed] : res)
        statements.push_back((parsed && tree ? "" : "!") + text);
    return statements;
}

/// Through the statement list of a request: a block that does not parse makes
/// its CREATE one failed statement; its contents never become statements.
TEST(RoutineBody, FailedBlockIsNeverSplitIntoStatements)
{
    // Each request must come back as one unparsed statement equal to the whole text, including any
    // statement that follows the block.
    for (const std::string text : {
             "CREATE PROCEDURE p() BEGIN SELECT 1; END;",
             "CREATE PROCEDURE p() BEGIN DELETE FROM t; END; SELECT 2;",
             "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 1; END;",
             "CREATE FUNCTION f() RETURNS INT BEGIN DECLARE x INT; SET x = 1; RETURN x; END;",
             "CREATE PROCEDURE p() BEGIN;",
             "CREATE PROCEDURE p() BEGIN WORK;",
         })
        EXPECT_EQ(splitRequest(text), std::vector<std::string>{"!" + text}) << text;
}

TEST(RoutineBody, ParsedRoutinesInARequest)
{
    const struct
    {
        const char * request;
        std::vector<std::string> statements;
    } cases[] = {
        {"CREATE PROCEDURE p() BEGIN END;", {"CREATE PROCEDURE p() BEGIN END;"}},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1; SELECT 2;",
         {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1;", "SELECT 2;"}},
        {"CREATE PROCEDURE p() BEGIN END; SELECT 2;", {"CREATE PROCEDURE p() BEGIN END;", "SELECT 2;"}},
        /// A block reads its own ";": the next statement starts right after it.
        {"CREATE PROCEDURE p() BEGIN END;\nCREATE FUNCTION f() RETURNS INT RETURN 1;DROP TRIGGER t",
         {"CREATE PROCEDURE p() BEGIN END;", "CREATE FUNCTION f() RETURNS INT RETURN 1;", "DROP TRIGGER t"}},
        {"CREATE PROCEDURE p() BEGIN END; SHOW TABLES;", {"CREATE PROCEDURE p() BEGIN END;", "!SHOW TABLES;"}},
    };
    // Each statement's text keeps its trailing ";", and the next statement starts right after it.
    for (const auto & c : cases)
        EXPECT_EQ(splitRequest(c.request), c.statements) << c.request;
}

std::string nestedProcedures(size_t depth)
{
    std::string text;
    // nestedProcedures(2) gives "CREATE PROCEDURE p() CREATE PROCEDURE p() BEGIN END;".
    for (size_t i = 0; i < depth; ++i)
        text += "CREATE PROCEDURE p() ";
    return text + "BEGIN END;";
}

TEST(RoutineBody, NestedBodiesAreBounded)
{
    // A procedure's body may itself be a CREATE PROCEDURE, so each level prints as another nested
    // DO.
    EXPECT_EQ(printBody(nestedProcedures(3)),
              "CREATE PROCEDURE p([]) DO CREATE PROCEDURE p([]) DO CREATE PROCEDURE p([]) DO BEGIN []");
    // Through the reader, the depth limit shows as an internal error. Through the request split,
    // the same text becomes one failed statement and no exception reaches the test.
    EXPECT_EQ(test_support::internalErrorOf([] { printBody(nestedProcedures(100000)); }), "Query is nested too deeply");
    EXPECT_EQ(splitRequest(nestedProcedures(100000)), std::vector<std::string>{"!" + nestedProcedures(100000)});
}

}
