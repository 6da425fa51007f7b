// The mode watch inside stored programs and compound blocks: what a body
// runs sets no session mode (sqlmask/server_tests shows it on the server),
// what it prepares and the global mode outlive it, and where the client or
// the server may end the body earlier, what follows is read as at the top.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/mode_watch.h"
#include "sqlmask/tests/mode_watch_byte_by_byte.h"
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

// A procedure the script did not define may set the global mode out of
// sight (sys.execute_prepared_stmt runs a text CONCAT joins); the session
// takes it where the client connects anew or sql_mode is set to DEFAULT
// (sqlmask/server_tests shows both on the server). A CALL alone sets nothing.
TEST(ModeWatch, AGlobalModeSetOutOfSightIsTakenByTheSession)
{
    const std::string call = "CALL sys.execute_prepared_stmt(CONCAT('SET GLOBAL sql', '_mode = ''NO_BACK', "
                             "'SLASH_ESCAPES'''));\n";
    const std::string secret = "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PASSWORD 'x\\'';pw', "
                               "USER 'u');\n";
    const std::string concat = "CONCAT('BEGIN SET GLOBAL sql', '_mode = ''NO_BACK', 'SLASH_ESCAPES''; RETURN 1; END')";
    expectWatched({
        /// Each place where the session may take the global mode.
        {call + "connect\n" + secret, true},
        {call + "CONNECT test localhost\n" + secret, true},
        {call
             + "Conn\xe9"
               "ct\r\n"
             + secret,
         true},
        {call + "\\r\n" + secret, true},
        {call + "SELECT 1 \\r test\n;" + secret, true},
        {call + "SET SESSION sql_mode = DEFAULT;\n" + secret, true},
        {call + "SET @@session.sql_mode := default;\n" + secret, true},
        {call + "SET sql_mode=DEFAULT;\n" + secret, true},
        {call + "SET STATEMENT sql_mode = DEFAULT FOR SELECT 1;\n" + secret, true},
        {call + "EXECUTE IMMEDIATE 'SET sql_mode = DEFAULT';\n" + secret, true},
        /// A text prepared before the CALL, executed after it.
        {"PREPARE s FROM 'SET sql_mode = DEFAULT';\n" + call + "EXECUTE s;\n" + secret, true},
        /// Any procedure: the script's own may have been rewritten out of
        /// sight, or another database's be called.
        {"CALL p();\nconnect\n" + secret, true},
        {"/*!50003CALL p() */;\nSET sql_mode = DEFAULT;\n" + secret, true},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN CALL sys.q(); END//\nDELIMITER ;\nCALL p();\nconnect\n", true},
        /// The client joins the bytes around a backslash command.
        {"CA\\WLL sys.q();\nconnect\n", true},
        {"UPDATE mysql.pr\\Woc SET body = @b;\nconnect\n", true},
        /// Code no word shows runs without CALL: a function or event written
        /// as a row, a trigger written as a file.
        {"INSERT INTO mysql.proc (db, name, type, body) VALUES ('test', 'f', 'FUNCTION', " + concat
             + ");\nSELECT test.f();\nconnect\n" + secret,
         true},
        {"USE mysql;\nUPDATE `proc` SET body = " + concat + ";\nDO test.f();\nSET sql_mode = DEFAULT;\n" + secret,
         true},
        {"UPDATE mysql.event SET body = " + concat
             + " WHERE name = 'e';\nALTER EVENT test.e ON SCHEDULE AT CURRENT_TIMESTAMP;\n\\r\n" + secret,
         true},
        {"SELECT 0x5459 INTO DUMPFILE '/var/lib/mysql/test/t.TRG';\nINSERT INTO test.t VALUES (1);\nconnect\n" + secret,
         true},
        {"SELECT 1 INTO OUTFILE '/tmp/x';\nconnect\n" + secret, true},
        {"SELECT 'procedure', 'events', 'outfiles' FROM t;\nconnect\n" + secret, false},
        /// A CALL alone, or places where the session takes the global mode before any CALL.
        {call + secret, false},
        {"connect\n\\r\nSET sql_mode = DEFAULT;\n" + call + secret, false, false},
        {call + "SELECT 'connection', 'a\\nb', default_week_format FROM t WHERE c = DEFAULT;\n", false},
        {call + "SET sql_mode = 'STRICT_ALL_TABLES', @a = 1, default_storage_engine = DEFAULT;\n", false, false},
        {call + "SELECT @@sql_mode; -- default: STRICT_TRANS_TABLES\n", false, false},
    });
}

// The client drops a backslash command inside a statement and joins the
// bytes around it: a word it may join into SQL_MODE, PREPARE or EXECUTE
// may set a mode.
TEST(ModeWatch, WordsJoinedAcrossABackslashCommand)
{
    expectWatched({
        {"SET sql_\\Wmode = 'NO_BACKSLASH_ESCAPES';", true},
        {"SET S\\wQL_MODE = 'ANSI';", true},
        {"PREP\\WARE s FROM @q;", true},
        {"EXEC\\nUTE IMMEDIATE @q;", true},
        {"SELECT 'a\\nb', sql_mode_x FROM t;", false},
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
        /// A backslash escapes nothing in a name's back quotes: the statement ends at the ';' after it.
        {"SELECT `a\\`;\nCREATE PROCEDURE `p`() BEGIN " + set + "; END;", false},
    });
}

// ---- The watch reads runs of bytes at once: it decides as the watch that
// read every byte on its own (mode_watch_byte_by_byte.h).

// Texts read after a piece, each by a copy of the watch: whether a mode set
// there counts (at the top, not in a body), after a ';', an END, the
// delimiters, a quote or comment closed; an EXECUTE of a name prepared
// before; a variable saved before; whether a CALL, a DEFAULT of the mode
// were read (a connection, a DEFAULT, an EXECUTE, a backslash command).
const std::vector<std::string> & probes()
{
    static const std::vector<std::string> kProbes = {
        " sql_mode = 'ANSI'",
        ";\nSET sql_mode = 'ANSI'",
        " END; SET sql_mode = 'ANSI'",
        "\nEND IF; END; END//\nSET sql_mode = 'ANSI'",
        "$$ x; SET sql_mode = 'ANSI'",
        "'\"`*/\n; SET sql_mode = 'ANSI'",
        " EXECUTE s; ",
        " SET sql_mode = @saved; ",
        "\nconnect\n",
        " DEFAULT; EXECUTE s;",
        "\\r",
    };
    return kProbes;
}

// After each piece: the watch's answer, then each probe's.
template <class Watch>
std::string decisions(const std::vector<std::string> & pieces)
{
    Watch watch;
    std::string out;
    for (const std::string & piece : pieces)
    {
        const sqlmask::testing::HeapText text(piece);
        out += watch.read(text.view()) ? '1' : '0';
        for (const std::string & probe : probes())
        {
            Watch copy = watch;
            const sqlmask::testing::HeapText probeText(probe);
            out += copy.read(probeText.view()) ? '1' : '0';
        }
        out += ' ';
    }
    return out;
}

// `script` cut at each ';' outside apostrophes (as quistor cuts standard
// input), cut at random places, and whole (a run of the watch's may reach
// past a ';' and a read's end only there).
std::vector<std::vector<std::string>> cutsOf(const std::string & script, std::mt19937 & random)
{
    std::vector<std::vector<std::string>> cuts(3);
    bool quoted = false;
    size_t begin = 0;
    for (size_t at = 0; at < script.size(); ++at)
        if (script[at] == '\'')
            quoted = !quoted;
        else if (script[at] == ';' && !quoted)
        {
            cuts[0].push_back(script.substr(begin, at + 1 - begin));
            begin = at + 1;
        }
    cuts[0].push_back(script.substr(begin));
    for (begin = 0; begin < script.size();)
    {
        const size_t size = std::uniform_int_distribution<size_t>(1, 48)(random);
        cuts[1].push_back(script.substr(begin, size));
        begin += size;
    }
    cuts[2].push_back(script);
    return cuts;
}

void expectSameDecisions(const std::string & script, const std::string & name, std::mt19937 & random)
{
    for (const std::vector<std::string> & pieces : cutsOf(script, random))
        ASSERT_EQ(decisions<sqlmask::ModeWatch>(pieces), decisions<sqlmask::byte_by_byte::ModeWatch>(pieces))
            << name << ":\n"
            << script;
}

// 2,000 scripts of 1 to `most` fragments picked at random.
void expectSameDecisionsOnScriptsOf(const std::vector<std::string> & fragments, int most, unsigned seed)
{
    std::mt19937 random(seed);
    for (int script = 0; script < 2000; ++script)
    {
        std::string text;
        const int count = std::uniform_int_distribution<int>(1, most)(random);
        for (int i = 0; i < count; ++i)
            text += fragments[std::uniform_int_distribution<size_t>(0, fragments.size() - 1)(random)];
        expectSameDecisions(text, "script " + std::to_string(script), random);
    }
}

std::string readFile(const std::filesystem::path & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Real texts: the applications' schemas and programs the log tests read,
// and the fuzz targets' seeds and findings.
TEST(ModeWatch, DecidesAsWhenReadByteByByteOnRealTexts)
{
    std::mt19937 random(58);
    size_t files = 0;
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "../../handler/tests/data";
    for (const std::filesystem::path & dir : {data, std::filesystem::path(SQLMASK_FUZZ_CORPUS)})
        for (const auto & entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
            {
                expectSameDecisions(readFile(entry.path()), entry.path().string(), random);
                ++files;
            }
    EXPECT_GE(files, 30U);
}

// Scripts made at random of what the lexer and the scope follow: programs,
// blocks and their ends, delimiters of one byte (also a word's) or more,
// quotes with escapes, comments, client commands, long words, bytes above
// 0x7F, blanks of every kind, and the statements the watch judges.
TEST(ModeWatch, DecidesAsWhenReadByteByByteOnGeneratedScripts)
{
    const std::vector<std::string> fragments = {
        "CREATE PROCEDURE p() ",
        "CREATE DEFINER=`u`@`h` FUNCTION f(a INT) RETURNS INT ",
        "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW ",
        "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO ",
        "ALTER ",
        "BEGIN ",
        "BEGIN NOT ATOMIC ",
        "END",
        " END IF",
        " END LOOP",
        "IF 1 THEN ",
        "IF(",
        "CASE ",
        "WHILE 1 DO ",
        "REPEAT ",
        "LOOP ",
        "lbl: ",
        "DECLARE h HANDLER FOR SQLEXCEPTION ",
        "DECLARE x INT",
        "DO ",
        "FOLLOWS t2 ",
        "RETURNS ",
        "CHARACTER SET utf8 ",
        "GLOBAL ",
        ";",
        ";",
        ";",
        "\n",
        " ",
        "  \t ",
        "\r\n",
        "\f\v",
        "\nDELIMITER //\n",
        "\nDELIMITER ;\n",
        "\nDELIMITER $\n",
        "\nDELIMITER a\n",
        "\ndelimiter $$\n",
        "\nDELIMITER ;;\n",
        "\nDELIMITER 'x'\n",
        "//",
        "$$",
        "$",
        ";;",
        "a",
        "'it''s'",
        "'a\\'b\\\\'",
        "\"q\\\"\"",
        "`b\\`",
        "`",
        "'",
        "\"",
        "/* c * / */",
        "/*",
        "*/",
        "/*!50001 ",
        "/*M!100100 ",
        "/*!999999 ",
        "-- x\n",
        "--x",
        "# y\n",
        "\\g",
        "\\G",
        "\\c",
        "\\W",
        "\\d //\n",
        "x",
        "SELECT 1",
        "SET sql_mode = 'ANSI'",
        "SET sql_mode = 'STRICT_TRANS_TABLES'",
        "SET @saved = @@sql_mode",
        "SET sql_mode = @saved",
        "SET @saved = 1",
        "@@sql_mode",
        "PREPARE s FROM 'SET sql_mode = 1'",
        "PREPARE s FROM 'SELECT 1'",
        "EXECUTE s",
        "EXECUTE IMMEDIATE 'SET sql_mode = 2'",
        "DEALLOCATE PREPARE s",
        "CALL p()",
        "AVERYLONGWORDWELLPASTTHIRTYTWOBYTESOFLETTERS",
        "D\xc9LIMITER",
        "\xc3\xa9t\xc3\xa9",
        "\xff\xfe",
        "END\xa0",
        "x1_$",
        "0x4142",
        "(",
        ")",
        ",",
        "=",
        ":",
        ".",
        "-",
        "/",
        "*",
        "@",
        "@v",
    };
    expectSameDecisionsOnScriptsOf(fragments, 40, 20261217);
}

// Scripts made at random of what the hidden global mode looks for, read in
// the same pass as the statements' words: CALL and the places where the
// session takes the global mode, words a backslash command cuts, bytes above
// 0x7F in a command's name, words with leading digits, words longer than a
// read keeps whole (a read may end inside them), '@' after a word (a read
// keeps it with the word).
TEST(ModeWatch, DecidesAsWhenReadByteByByteOnGeneratedGlobalModeWords)
{
    const std::vector<std::string> fragments = {
        "CALL",
        "call p()",
        "CA",
        "LL",
        "CAL\\WL",
        "PROC",
        "Event",
        "outfile",
        "DUMPFILE",
        "PR\\Woc",
        "connect",
        "CONNECT",
        std::string("Conn\xe9") + "ct",
        "C\xd6NNECT",
        "\xc3\xa9",
        "\xa0",
        "\\r",
        "\\",
        "r",
        "\\W",
        "\\\\",
        "sql_mode",
        "SQL_MODE",
        "sql_mode = ",
        "SELECT @@sql_mode",
        "@@sql_mode;",
        " = ",
        "DEFAULT",
        "default",
        "EXECUTE",
        "SQL_\\W",
        "50003",
        "/*!50003CALL p() */",
        "1connect",
        "@",
        "@v",
        "@@",
        "CALL@",
        "connect@",
        "default@",
        ";",
        ";",
        " ",
        " ",
        "\n",
        "\r\n",
        "'",
        "\"",
        "x",
        "_$",
        "-- ",
        "#",
        std::string(70, 'A'),
        std::string(70, '7'),
        std::string(60, 'b') + "CALL",
    };
    expectSameDecisionsOnScriptsOf(fragments, 30, 58202612);
}

// The whole test suite of the MariaDB server, or any other tree of scripts,
// where MODE_WATCH_SCRIPTS names it (/usr/share/mysql/mysql-test, from
// Debian's mariadb-test-data): too long for every run.
TEST(ModeWatch, DecidesAsWhenReadByteByByteOnTheScriptsNamed)
{
    const char * const scripts
        = std::getenv("MODE_WATCH_SCRIPTS"); // NOLINT(concurrency-mt-unsafe): read once, on one thread
    if (scripts == nullptr)
        GTEST_SKIP() << "MODE_WATCH_SCRIPTS names no tree of scripts";
    std::mt19937 random(58);
    size_t files = 0;
    for (const auto & entry : std::filesystem::recursive_directory_iterator(scripts))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".test" && extension != ".inc" && extension != ".sql"))
            continue;
        expectSameDecisions(readFile(entry.path()), entry.path().string(), random);
        ++files;
    }
    std::cout << files << " scripts read\n";
    EXPECT_GT(files, 0U);
}

} // namespace
