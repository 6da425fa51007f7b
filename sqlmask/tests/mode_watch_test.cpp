// The mode watch inside stored programs and compound blocks: what a body
// runs sets no session mode (sqlmask/server_tests shows it on the server),
// what it prepares and the global mode outlive it, and where the client or
// the server may end the body earlier, what follows is read as at the top.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlmask/mode_watch.h"
#include "sqlmask/tests/test_text.h"

namespace
{

bool watched(const std::vector<std::string> & pieces)
{
    sqlmask::ModeWatch watch;
    bool may = false;
    for (const std::string & piece : pieces)
    {
        const sqlmask::testing::HeapText text(piece);
        may = watch.read(text.view());
    }
    return may;
}

struct Case
{
    std::string script;
    bool may;
    // Cut at any byte, the answer stays (else a value judged at the top that
    // a read ends on may go on: may).
    bool anyCut = true;
};

// Each script read whole, in pieces cut at each ';' (as quistor cuts), and
// cut in two at every byte: the same answer.
void expectWatched(const std::vector<Case> & cases)
{
    for (const Case & c : cases)
    {
        EXPECT_EQ(watched({c.script}), c.may) << c.script;
        std::vector<std::string> pieces;
        size_t begin = 0;
        for (size_t at = 0; at < c.script.size(); ++at)
            if (c.script[at] == ';')
            {
                pieces.push_back(c.script.substr(begin, at + 1 - begin));
                begin = at + 1;
            }
        pieces.push_back(c.script.substr(begin));
        EXPECT_EQ(watched(pieces), c.may) << c.script << " cut at each ';'";
        for (size_t cut = 1; (c.may || c.anyCut) && cut < c.script.size(); ++cut)
            EXPECT_EQ(watched({c.script.substr(0, cut), c.script.substr(cut)}), c.may) << c.script << " cut at " << cut;
    }
}

// Each way a body may set the mode.
std::string sets()
{
    return "SET @@sql_mode = NULL; SET sql_mode = 'NO_BACKSLASH_ESCAPES'; SET @@sql_mode = 'ANSI'; "
           "SET SESSION sql_mode = 'ORACLE'; SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES'); ";
}

// CALL, and a body's own SET of the mode, computed or not, and its
// EXECUTE IMMEDIATE of a SET: none reaches the caller.
TEST(ModeWatch, ABodySetsNoSessionMode)
{
    expectWatched({
        {"CREATE PROCEDURE p1(a TEXT) SELECT a;\nCREATE PROCEDURE p2() CALL p1('a\\\"b');\nCALL p2();\n"
         "SELECT \"x\\\"y\";",
         false},
        {"CREATE PROCEDURE p() SET sql_mode = 'ANSI';\nCALL p();", false},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN " + sets()
             + "EXECUTE IMMEDIATE 'SET sql_mode = ''ANSI'''; END//\nCALL p()//\nDELIMITER ;\nCALL p();",
         false},
        {"DELIMITER $$\nCREATE DEFINER=`root`@`localhost` FUNCTION f() RETURNS VARCHAR(10) CHARSET utf8mb4 "
         "DETERMINISTIC BEGIN "
             + sets() + "RETURN 'a'; END$$\nDELIMITER ;\nSELECT f();",
         false},
        {"DELIMITER //\nBEGIN NOT ATOMIC " + sets() + "END//\nIF 1 THEN " + sets() + "END IF//\nWHILE @i DO " + sets()
             + "END WHILE//\nREPEAT " + sets() + "UNTIL 1 END REPEAT//\nCASE WHEN 1 THEN " + sets() + "END CASE//",
         false},
        {"DELIMITER |\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW FOLLOWS t0 BEGIN " + sets()
             + "END|\nCREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN " + sets() + "END|",
         false},
        /// Blocks inside blocks: the body ends at its own END.
        {"DELIMITER //\nCREATE PROCEDURE p(IN a INT) MODIFIES SQL DATA COMMENT 'c' BEGIN\n"
         "DECLARE CONTINUE HANDLER FOR SQLSTATE '42000' BEGIN SELECT 1; END;\n"
         "DECLARE EXIT HANDLER FOR NOT FOUND, SQLEXCEPTION BEGIN SELECT 2; END;\n"
         "IF a THEN SELECT 3; ELSE SELECT 4; END IF;\nl: LOOP LEAVE l; END LOOP l;\n"
         "WHILE 0 DO SELECT 5; END WHILE;\nREPEAT SELECT 6; UNTIL 1 END REPEAT;\n"
         "SELECT CASE WHEN a THEN 7 END; CASE a WHEN 1 THEN SELECT 8; END CASE;\nm: BEGIN SELECT 9; END m;\n"
             + sets() + "\nEND//",
         false},
    });
}

// A statement prepared inside a body outlives it: an EXECUTE of its name
// at the top runs it in the caller's session.
TEST(ModeWatch, APreparedStatementOutlivesItsBody)
{
    expectWatched({
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN PREPARE s FROM 'SET sql_mode = ''NO_BACKSLASH_ESCAPES'''; "
         "END//\nCALL p()//\nEXECUTE s//",
         true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN PREPARE s FROM @q; EXECUTE s; END//\nCALL p()//\nEXECUTE s//", true},
        {"DELIMITER //\nBEGIN NOT ATOMIC PREPARE `s` FROM 'SET sql_mode = 1'; END//\nEXECUTE t//", true},
        /// What no PREPARE of the script named: a procedure it did not make may have.
        {"CALL sys.p();\nEXECUTE s;", true},
        /// A text that sets no mode, by the rule of a statement.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN PREPARE s FROM 'SELECT 1'; "
         "PREPARE t FROM \"SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR SELECT 1\"; END//\n"
         "CALL p()//\nEXECUTE s//\nEXECUTE t//",
         false},
        {"PREPARE s FROM \"SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR SELECT 1\";\nEXECUTE s;", false,
         false},
        {"PREPARE s FROM \"SET STATEMENT sql_mode = 'ANSI' FOR SELECT 1\";", true},
        {"PREPARE s FROM 'SHOW VARIABLES LIKE ''sql_mode''';\nEXECUTE s;\nSHOW VARIABLES LIKE 'SQL_MODE';\n"
         "SHOW GLOBAL VARIABLES LIKE '%sql_mode%';",
         false, false},
    });
}

// The global mode outlives a body (a later DEFAULT or connection takes it):
// a body's statement that names GLOBAL, or runs a text that may do
// anything, is read as at the top.
TEST(ModeWatch, TheGlobalModeOutlivesItsBody)
{
    expectWatched({
        {"CREATE PROCEDURE p() SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES';", true},
        {"CREATE PROCEDURE p() SET @@GLOBAL.sql_mode = 'ANSI';", true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SET GLOBAL sql_mode = CONCAT(@@sql_mode, ',ANSI'); END//",
         true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN EXECUTE IMMEDIATE @q; END//", true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN EXECUTE IMMEDIATE 'SET GLOBAL sql_mode = ''ANSI'''; END//", true},
        {"CREATE PROCEDURE p() SET GLOBAL sql_mode = 'STRICT_ALL_TABLES';", false, false},
    });
}

// Where the client or the server may end a body earlier than the watch
// would read it whole, what follows is read as at the top.
TEST(ModeWatch, WhatMayEndABodyEndsIt)
{
    const std::string set = "SET sql_mode = 'ANSI'";
    expectWatched({
        /// The client ends every statement at ';', a body's too.
        {"CREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END;", true},
        {"BEGIN NOT ATOMIC SELECT 1; " + set + "; END;", true},
        /// The server ends a body that is one statement at its ';', and a
        /// block at its END.
        {"DELIMITER //\nCREATE PROCEDURE p() SELECT 1; " + set + "//", true},
        {"DELIMITER //\nBEGIN NOT ATOMIC SELECT 1; END; " + set + "//", true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END; " + set + "; SELECT 2//", true},
        /// BEGIN alone starts a transaction.
        {"DELIMITER //\nBEGIN; " + set + "; COMMIT//", true},
        {"DELIMITER //\nBEGIN WORK; " + set + "//", true},
        /// Words that open no block: a name begin, a function IF, IF NOT EXISTS, a definer.
        {"DELIMITER //\nCREATE PROCEDURE p() SELECT 1 AS begin; " + set + "//", true},
        {"DELIMITER //\nCREATE FUNCTION f(begin INT) RETURNS INT RETURN begin; " + set + "//", true},
        {"DELIMITER //\nCREATE PROCEDURE p() SELECT IF(1, 2, 3), REPEAT('a', 2); " + set + "//", true},
        {"DELIMITER //\nCREATE PROCEDURE IF NOT EXISTS p() SELECT 1; " + set + "//", true},
        {"DELIMITER //\nCREATE DEFINER = procedure@localhost VIEW v AS SELECT 1 AS begin; " + set + "//", true},
        {"DELIMITER //\nCREATE DEFINER = u@h.procedure.x VIEW v AS SELECT 1 AS begin; " + set + "//", true},
        /// An END next to a byte a single-byte character set takes for a blank.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; \xc3\xa0"
         "END; "
             + set + "; END//",
         true},
        /// A program after another statement of the client's: its head is no statement's start.
        {"DELIMITER //\nSELECT 1 " + set + "; CREATE PROCEDURE p() SELECT 1//", true},
        /// The client may read the delimiter otherwise: no body is taken any more.
        {"DELIMITER //\r\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END//", true},
        {"DELIMITER // x\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END//", true},
        {"D\xc9LIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END//", true},
        {"SELECT 1\nDELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END//", true},
        {"SELECT 1; DELIMITER $\n;\nCREATE PROCEDURE p() SELECT 1 $ " + set + ";", true},
        {"\\d //\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END//", true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1 \\u d\n; " + set + "; END//", true},
        {"DELIMITER --\nCREATE PROCEDURE p() BEGIN SELECT 1; " + set + "; END--", true},
        /// "--" before a byte that is no blank is no comment: the delimiter after it ends the statement.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1 --\x01 //\n" + set + "; END//", true},
        /// A comment inside an executable one ends at its second "*/" for the client.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1 /*! /* */ // */ " + set + "; END//", true},
        /// A script that is not UTF-8, a comment for a later server.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT '\xa4\\'; " + set + "; END//", true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN /*!999999 SELECT 1; */ " + set + "; END//", true},
        /// Comments and texts hide no end from the watch.
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT '//', \"//\", `//`; -- //\n# //\n/* // */ " + set + "; END//",
         false},
    });
}

} // namespace
