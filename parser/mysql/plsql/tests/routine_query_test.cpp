/*
 * Tests CREATE, ALTER and DROP for triggers, procedures and functions through the top statement
 * rule, covering DEFINER, IF [NOT] EXISTS, parameters, characteristics and bodies. Each case
 * compares the printed tree with an expected string or "<failed>". A few inputs must raise a
 * particular internal error instead. Further tests parse realistic routines and check that cloning
 * keeps every routine kind and that edits to a copy leave the original unchanged. The last test
 * fixes the name each rule reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_expression_list.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/ast_routine_query.h"
#include "parser/mysql/plsql/parser_routine_query.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// DEFINER needs "=" followed by a plain or backquoted name, which prints without quotes as
// DEFINER=name.
TEST(Triggers, TimingEventTableAndOrder)
{
    // A trigger prints its timing, event and table, then any FOLLOWS or PRECEDES, then DO and its
    // body. FOR EACH ROW is required but not printed. When timing words, event words or ordering
    // clauses repeat, the last one read is kept. A missing ON, a FOLLOWS with no name, or an
    // unsupported body such as SHOW TABLES fails.
    expectPlSqlStatements({
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1",
         "CREATE TRIGGER t BEFORE INSERT ON x DO SET NEW.a = 1"},
        {"create trigger t after delete on db.x for each row begin end;",
         "CREATE TRIGGER t AFTER DELETE ON db.x DO BEGIN []"},
        {"CREATE DEFINER = root TRIGGER IF NOT EXISTS `t 1` AFTER UPDATE ON x FOR EACH ROW FOLLOWS other "
         "BEGIN END;",
         "CREATE DEFINER=root IF NOT EXISTS TRIGGER t 1 AFTER UPDATE ON x FOLLOWS other DO BEGIN []"},
        {"CREATE TRIGGER t BEFORE UPDATE ON x FOR EACH ROW PRECEDES `o` DELETE FROM log",
         "CREATE TRIGGER t BEFORE UPDATE ON x PRECEDES o DO DELETE FROM log"},
        /// The later word or clause wins.
        {"CREATE TRIGGER t AFTER BEFORE INSERT UPDATE ON x FOR EACH ROW BEGIN END;",
         "CREATE TRIGGER t BEFORE UPDATE ON x DO BEGIN []"},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW FOLLOWS a PRECEDES b BEGIN END;",
         "CREATE TRIGGER t BEFORE INSERT ON x PRECEDES b DO BEGIN []"},
        {"CREATE DEFINER = `admin` TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN END;",
         "CREATE DEFINER=admin TRIGGER t BEFORE INSERT ON x DO BEGIN []"},
        /// A user as a string or with a host is not a name.
        {"CREATE DEFINER = 'root'@'%' TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN END;", "<failed>"},
        {"CREATE DEFINER = root@localhost TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN END;", "<failed>"},
        {"CREATE DEFINER root TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN END;", "<failed>"},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW", "<failed>"},
        {"CREATE TRIGGER t BEFORE INSERT ON x BEGIN END;", "<failed>"},
        {"CREATE TRIGGER t BEFORE INSERT x FOR EACH ROW BEGIN END;", "<failed>"},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW FOLLOWS BEGIN END;", "<failed>"},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SHOW TABLES", "<failed>"},
    });
}

// A missing or unknown timing or event word does not just fail to match; the rule throws an
// internal error. Text with neither word reports the timing message, so timing is checked first.
TEST(Triggers, MissingTimingOrEventThrows)
{
    const struct
    {
        const char * text;
        const char * message;
    } cases[] = {
        {"CREATE TRIGGER t INSERT ON x FOR EACH ROW BEGIN END;",
         "create trigger time must be before or after, please check"},
        {"CREATE TRIGGER t", "create trigger time must be before or after, please check"},
        {"CREATE TRIGGER t BEFORE ON x FOR EACH ROW BEGIN END;",
         "create trigger event must be insert, delete or update, please check"},
        {"CREATE TRIGGER t AFTER REPLACE ON x FOR EACH ROW BEGIN END;",
         "create trigger event must be insert, delete or update, please check"},
    };
    // Each case must throw an internal error whose message equals that case's own text.
    for (const auto & c : cases)
        EXPECT_EQ(test_support::internalErrorOf([&] { printPlSqlStatement(c.text); }), c.message) << c.text;
}

TEST(Triggers, Drop)
{
    // DROP TRIGGER needs a name, which may carry a database prefix; a backquoted part prints
    // without its quotes.
    expectPlSqlStatements({
        {"DROP TRIGGER t", "DROP TRIGGER t"},
        {"DROP TRIGGER IF EXISTS db.t", "DROP TRIGGER IF EXISTS db.t"},
        {"drop trigger if exists `my db`.t", "DROP TRIGGER IF EXISTS my db.t"},
        {"DROP TRIGGER", "<failed>"},
    });
}

TEST(Procedures, ParametersCharacteristicsAndBody)
{
    // Procedure names must be unqualified here, so db1.p fails. Parameters need a type, type
    // lengths are not printed, and an empty list prints as []. Characteristics print as key: value
    // pairs in the order written, and commas between them are accepted. NOT DETERMINISTIC prints
    // as deterministic: 0. ALTER PROCEDURE stops before a COMMENT that has no text and leaves it
    // as rest.
    expectPlSqlStatements({
        {"CREATE PROCEDURE p() BEGIN END;", "CREATE PROCEDURE p([]) DO BEGIN []"},
        {"CREATE PROCEDURE db1.p() BEGIN END;", "<failed>"},
        {"CREATE PROCEDURE p(IN a INT, OUT b VARCHAR(10), INOUT c DECIMAL(10, 2), d TEXT) SELECT a",
         "CREATE PROCEDURE p([IN a INT, OUT b VARCHAR, INOUT c DECIMAL, d TEXT]) DO {SELECT [a]}"},
        /// The last mode word wins.
        {"CREATE PROCEDURE p(IN OUT a INT) BEGIN END;", "CREATE PROCEDURE p([OUT a INT]) DO BEGIN []"},
        {"CREATE DEFINER = u PROCEDURE IF NOT EXISTS p() COMMENT 'x' DETERMINISTIC MODIFIES SQL DATA "
         "SQL SECURITY INVOKER BEGIN END;",
         "CREATE DEFINER=u IF NOT EXISTS PROCEDURE p([]) {comment: 'x', deterministic: 1, modifies_sql_data: 1, "
         "sql_security_invoker: 1} DO BEGIN []"},
        {"CREATE PROCEDURE p() LANGUAGE SQL, NOT DETERMINISTIC INSERT INTO t VALUES (1)",
         "CREATE PROCEDURE p([]) {language_sql: 1, deterministic: 0} DO INSERT INTO t VALUES [[1]]"},
        /// COMMENT without a text: the characteristics read nothing and the body fails at COMMENT.
        {"CREATE PROCEDURE p() COMMENT BEGIN END;", "<failed>"},
        {"CREATE PROCEDURE p BEGIN END;", "<failed>"},
        {"CREATE PROCEDURE p(a) BEGIN END;", "<failed>"},
        {"CREATE PROCEDURE p(IN a INT,) BEGIN END;", "<failed>"},
        {"CREATE PROCEDURE p()", "<failed>"},
        {"ALTER PROCEDURE p", "ALTER PROCEDURE p"},
        {"ALTER PROCEDURE p COMMENT 'x' SQL SECURITY DEFINER",
         "ALTER PROCEDURE p {comment: 'x', sql_security_definer: 1}"},
        {"ALTER PROCEDURE p COMMENT", "ALTER PROCEDURE p | COMMENT"},
        {"DROP PROCEDURE p", "DROP PROCEDURE p"},
        {"DROP PROCEDURE IF EXISTS `p`", "DROP PROCEDURE IF EXISTS p"},
        {"DROP PROCEDURE", "<failed>"},
    });
}

TEST(Functions, ParametersReturnsAndLoadable)
{
    // Function parameters take column options, so NOT NULL shows as is_null: 0. AGGREGATE is
    // accepted but not printed. Without a parameter list only the loadable form is read; it stops
    // after RETURNS and leaves the type and SONAME as unread rest. A stored function needs RETURNS
    // with a type and then a body.
    expectPlSqlStatements({
        {"CREATE FUNCTION f() RETURNS INT RETURN 1;", "CREATE FUNCTION f([]) RETURNS INT DO RETURN 1"},
        /// Parameters are column declarations: NOT NULL lands in their options.
        {"CREATE FUNCTION f(a INT NOT NULL, b CHAR(3)) RETURNS INT DETERMINISTIC RETURN a + 1;",
         "CREATE FUNCTION f([a INT {is_null: 0}, b CHAR]) RETURNS INT {deterministic: 1} DO RETURN plus(a, 1)"},
        {"CREATE DEFINER = `admin` AGGREGATE FUNCTION IF NOT EXISTS f(a INT) RETURNS TEXT NO SQL BEGIN RETURN a; "
         "END;",
         "CREATE DEFINER=admin IF NOT EXISTS FUNCTION f([a INT]) RETURNS TEXT {no_sql: 1} DO BEGIN [RETURN a]"},
        {"CREATE FUNCTION f() RETURNS INT SELECT 1", "CREATE FUNCTION f([]) RETURNS INT DO {SELECT [1]}"},
        /// The loadable form ends after RETURNS.
        {"CREATE AGGREGATE FUNCTION f RETURNS STRING SONAME 'x.so'",
         "CREATE FUNCTION f RETURNS <loadable> | STRING SONAME 'x.so'"},
        {"CREATE FUNCTION f RETURNS", "CREATE FUNCTION f RETURNS <loadable>"},
        {"CREATE FUNCTION f", "<failed>"},
        {"CREATE FUNCTION f() RETURN 1;", "<failed>"},
        {"CREATE FUNCTION f() RETURNS INT", "<failed>"},
        {"CREATE FUNCTION f() RETURNS RETURN 1;", "<failed>"},
        {"ALTER FUNCTION f READS SQL DATA", "ALTER FUNCTION f {reads_sql_data: 1}"},
        {"ALTER FUNCTION f", "ALTER FUNCTION f"},
        {"DROP FUNCTION IF EXISTS f", "DROP FUNCTION IF EXISTS f"},
        {"DROP FUNCTION f", "DROP FUNCTION f"},
    });
}

/// Routines as found in user schemas, in the forms the grammar accepts.
TEST(Routines, RealWorld)
{
    // A trigger uses IF, ELSEIF and ELSE around SET and INSERT. A procedure's body mixes
    // declarations, OPEN, GET DIAGNOSTICS, a labelled LOOP and CLOSE. In the expected text the
    // declarations form the first list of the body and CLOSE prints as a list of its own.
    expectPlSqlStatements({
        {R"(CREATE TRIGGER clamp_amount BEFORE UPDATE ON account FOR EACH ROW
            BEGIN
                IF NEW.amount < 0 THEN
                    SET NEW.amount = 0;
                ELSEIF NEW.amount > 100 THEN
                    SET NEW.amount = 100;
                ELSE
                    INSERT INTO audit (id, amount) VALUES (NEW.id, NEW.amount);
                END IF;
            END;)",
         "CREATE TRIGGER clamp_amount BEFORE UPDATE ON account DO BEGIN [IF less(NEW.amount, 0) THEN "
         "SET NEW.amount = 0 ELSEIF greater(NEW.amount, 100) THEN SET NEW.amount = 100 ELSE INSERT INTO audit (id, "
         "amount) VALUES [[NEW.id, NEW.amount]] END IF]"},
        {R"(CREATE DEFINER = admin PROCEDURE drain_queue(IN batch INT, OUT moved INT)
            MODIFIES SQL DATA
            COMMENT 'moves queued rows'
            BEGIN
                DECLARE done INT DEFAULT 0;
                DECLARE cur CURSOR FOR SELECT id FROM queue WHERE state = 'new';
                DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
                DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN GET DIAGNOSTICS CONDITION 1 msg MESSAGE_TEXT; END;
                OPEN cur;
                GET DIAGNOSTICS moved ROW_COUNT;
                read_loop: LOOP
                    IF done THEN
                        LEAVE read_loop;
                    ELSE
                        UPDATE queue SET state = 'moved' WHERE state = 'new' LIMIT 1;
                    END IF;
                END LOOP read_loop;
                CLOSE cur;
            END;)",
         "CREATE DEFINER=admin PROCEDURE drain_queue([IN batch INT, OUT moved INT]) {modifies_sql_data: 1, comment: "
         "'moves queued rows'} DO BEGIN [[VAR done INT DEFAULT 0, CURSOR cur FOR SELECT [id] FROM queue WHERE "
         "equals(state, 'new'), CONTINUE HANDLER FOR [NOT FOUND] BEGIN [] @41, EXIT HANDLER FOR [SQLEXCEPTION] BEGIN "
         "[GET DIAGNOSTICS CONDITION 1 [msg MESSAGE_TEXT]] @50], OPEN cur, GET DIAGNOSTICS [moved ROW_COUNT], "
         "read_loop: LOOP [IF done THEN LEAVE read_loop ELSE UPDATE [queue] SET [state = 'moved'] WHERE equals(state, "
         "'new') LIMIT 1 END IF], [CLOSE cur]]"},
    });
}

/// The usual cursor loop reads rows with FETCH and sets its flag in a SET
/// handler; neither is in the grammar, so the statement is not parsed.
TEST(Routines, CursorLoopWithFetchIsNotParsed)
{
    // A single unsupported statement anywhere in the body makes the top rule reject the whole
    // CREATE PROCEDURE.
    EXPECT_EQ(printPlSqlStatement(R"(CREATE PROCEDURE copy_ids()
        BEGIN
            DECLARE done INT DEFAULT 0;
            DECLARE v INT;
            DECLARE cur CURSOR FOR SELECT id FROM src;
            DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
            OPEN cur;
            read_loop: LOOP
                FETCH cur INTO v;
                IF done THEN LEAVE read_loop; END IF;
                INSERT INTO dst VALUES (v);
            END LOOP;
            CLOSE cur;
        END;)"),
              "<failed>");
}

TEST(Routines, CloneIsDeep)
{
    // One text per routine statement kind: CREATE, ALTER and DROP for procedures and functions,
    // plus CREATE and DROP for triggers.
    const char * texts[] = {
        "CREATE DEFINER = u TRIGGER t BEFORE INSERT ON db.x FOR EACH ROW FOLLOWS o BEGIN RETURN 1; END;",
        "CREATE PROCEDURE p(IN a INT) COMMENT 'c' BEGIN RETURN a; END;",
        "CREATE FUNCTION f(a INT NOT NULL) RETURNS INT DETERMINISTIC RETURN a;",
        "ALTER PROCEDURE p NO SQL",
        "ALTER FUNCTION f NO SQL",
        "DROP TRIGGER IF EXISTS db.t",
        "DROP PROCEDURE p",
        "DROP FUNCTION f",
    };
    for (const char * text : texts)
    {
        ASTPtr node;
        MyParserQuery top;
        // The top rule must accept the whole text, or this test stops here.
        ASSERT_TRUE(parsesWhole(top, text, &node)) << text;
        const std::string printed = printPlSql(node);
        ASTPtr copy = node->clone();
        // The copy must keep the node kind, because printPlSql chooses its printer by kind.
        EXPECT_EQ(copy->_kind, node->_kind) << text;
        EXPECT_EQ(printPlSql(copy), printed) << text;
    }

    // A second pass edits a copy's parameters, body and name to show that none of them is shared
    // with the original.
    ASTPtr node;
    MyParserQuery top;
    ASSERT_TRUE(parsesWhole(top, "CREATE PROCEDURE p(IN a INT) COMMENT 'c' BEGIN RETURN a; END;", &node));
    ASTPtr copy = node->clone();
    auto & procedure = copy->Cast<ASTCreateProcedure>();
    // Clearing the copy's parameter list must not empty the original's list, and setting the
    // copy's body to null must not touch the original's body.
    procedure._proc_params->Cast<ASTExpressionList>()._children.clear();
    procedure._routine_body = nullptr;
    procedure._sp_name = "q";
    // The original must still print its name, its parameter, its comment and its body.
    EXPECT_EQ(printPlSql(node), "CREATE PROCEDURE p([IN a INT]) {comment: 'c'} DO BEGIN [RETURN a]");
}

TEST(Routines, Names)
{
    // Each rule class is built with no arguments and must report exactly this name.
    EXPECT_STREQ(ParserCreateTriggerQuery().getName(), "create trigger query");
    EXPECT_STREQ(ParserDropTriggerQuery().getName(), "drop trigger query");
    EXPECT_STREQ(ParserCreateProcedureQuery().getName(), "create procedure query");
    EXPECT_STREQ(ParserProcedureProcParamter().getName(), "procedure proc parameter query");
    EXPECT_STREQ(ParserAlterProcedureQuery().getName(), "alter procedure query");
    EXPECT_STREQ(ParserDropProcedureQuery().getName(), "drop procedure query");
    EXPECT_STREQ(ParserCreateFunctionQuery().getName(), "create function query");
    EXPECT_STREQ(ParserAlterFunctionQuery().getName(), "alter function query");
    EXPECT_STREQ(ParserDropFunctionQuery().getName(), "drop function query");
}

}
