// The statement rules of the server reading: program heads after every
// prefix the server takes, the database of a program's name, statements that
// name an account table, and texts read as one statement.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/program_head.h"
#include "sqlmask/server_reading.h"
#include "test_text.h"

namespace sqlmask
{
namespace
{

using Database = ProgramHead::Database;

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Feeds the tokens of a text without comments or escapes: words, numbers
// (literals), '...' (a literal), `...` (a name) and punctuation bytes.
ProgramHead headOf(std::string_view text)
{
    ProgramHead head;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == ' ')
        {
            ++i;
            continue;
        }
        if (c == '\'' || c == '`')
        {
            const size_t close = text.find(c, i + 1);
            const std::string_view body = text.substr(i + 1, close - i - 1);
            c == '`' ? head.quotedName(body) : head.quoted();
            i = close + 1;
            continue;
        }
        if (!isWordByte(c))
        {
            head.punctuation(c);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isWordByte(text[end]))
            ++end;
        c >= '0' && c <= '9' ? head.quoted() : head.word(text.substr(i, end - i));
        i = end;
    }
    return head;
}

struct HeadCase
{
    std::string_view text;
    bool program;
    Database database;
};

TEST(ProgramHead, RecognisesHeadsAfterEveryPrefix)
{
    const HeadCase cases[] = {
        {"CREATE PROCEDURE p() SELECT 1", true, Database::None},
        {"CREATE PROCEDURE mysql.p() SELECT 1", true, Database::Mysql},
        {"create procedure MySQL . p()", true, Database::Mysql},
        {"CREATE FUNCTION `mysql`.`f`() RETURNS INT RETURN 1", true, Database::Mysql},
        {"CREATE FUNCTION d.f() RETURNS INT RETURN 1", true, Database::Other},
        {"CREATE FUNCTION `mysql2`.f() RETURNS INT RETURN 1", true, Database::Other},
        {"CREATE OR REPLACE DEFINER = 'root'@'localhost' PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER = root@localhost PROCEDURE p()", true, Database::None},
        {"CREATE DEFINER = root@127.0.0.1 PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_USER PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_USER() FUNCTION mysql.f() RETURNS INT", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_ROLE PROCEDURE p()", true, Database::None},
        {"CREATE DEFINER=`root`@`%` TRIGGER mysql.t BEFORE INSERT ON x FOR EACH ROW SET @a = 1", true, Database::Mysql},
        {"CREATE DEFINER = procedure@localhost PROCEDURE d.p()", true, Database::Other},
        {"CREATE AGGREGATE FUNCTION IF NOT EXISTS mysql.f() RETURNS INT", true, Database::Mysql},
        {"CREATE OR REPLACE DEFINER=root@localhost AGGREGATE FUNCTION f()", true, Database::None},
        {"CREATE DEFINER=root@localhost SQL SECURITY INVOKER PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE EVENT IF NOT EXISTS d.e ON SCHEDULE EVERY 1 DAY DO SET @a = 1", true, Database::Other},
        {"ALTER EVENT mysql.e DO SET @a = 1", true, Database::Mysql},
        {"ALTER DEFINER = root@'%' EVENT e DO SET @a = 1", true, Database::None},
        {"ALTER PROCEDURE mysql.p COMMENT 'x'", true, Database::Mysql},
        {"CREATE PACKAGE BODY mysql.pk AS", true, Database::Mysql},
        {"CREATE OR REPLACE PACKAGE pk AS", true, Database::None},
        {"CREATE PACKAGE BODY IF NOT EXISTS d.pk AS", true, Database::Other},
        {"CREATE PACKAGE body AS", true, Database::None},
        {"SET STATEMENT max_statement_time=0 FOR CREATE PROCEDURE mysql.p()", true, Database::Mysql},
        {"SET STATEMENT a=(1), b='x' FOR SET STATEMENT c=1 FOR ALTER EVENT d.e DO SET @a = 1", true, Database::Other},
        {"SET STATEMENT a=(SELECT 1 FOR UPDATE) FOR CREATE PROCEDURE mysql.p()", true, Database::Mysql},
        // Compound blocks.
        {"BEGIN NOT ATOMIC SELECT 1; END", true, Database::None},
        {"lbl: BEGIN SELECT 1; END", true, Database::None},
        {"`lbl` : LOOP SELECT 1; END LOOP", true, Database::None},
        {"if 1 THEN SELECT 1; END IF", true, Database::None},
        {"CASE WHEN 1 THEN SELECT 1; END CASE", true, Database::None},
        {"WHILE 1 DO SELECT 1; END WHILE", true, Database::None},
        {"REPEAT SELECT 1; UNTIL 1 END REPEAT", true, Database::None},
        {"FOR i IN 1..3 DO SELECT 1; END FOR", true, Database::None},
        {"DECLARE x INT; BEGIN SELECT 1; END", true, Database::None},
        {"<<lbl>> BEGIN SELECT 1; END", true, Database::None},
        {"SET STATEMENT x=1 FOR BEGIN NOT ATOMIC SELECT 1; END", true, Database::None},
        // An event's RENAME TO (before its body) names the database its body
        // runs in: the new name's, the default one's for a name without one.
        {"ALTER EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE RENAME TO mysql.e ENABLE DO SET @a = 1",
         true, Database::Mysql},
        {"ALTER EVENT d.e COMMENT 'x' RENAME TO `MySQL` . e DO SET @a = 1", true, Database::Mysql},
        {"ALTER EVENT mysql.e RENAME TO d.e DO SET @a = 1", true, Database::Other},
        {"ALTER EVENT mysql.e RENAME TO e2 DO SET @a = 1", true, Database::None},
        {"ALTER EVENT mysql.e DO RENAME TABLE a TO d.b", true, Database::Mysql},
        // A bare host is one token to the server, dots and all: a kind's word
        // in it or right after it.
        {"ALTER DEFINER=evd@x_. EVENT mysql.e DO SET @a = 1", true, Database::Mysql},
        {"ALTER DEFINER=evd@._y EVENT mysql.e DO SET @a = 1", true, Database::Mysql},
        {"ALTER DEFINER=evd@x_.EVENT EVENT mysql.e DO SET @a = 1", true, Database::Mysql},
        {"CREATE DEFINER=u@event.example EVENT mysql.e ON SCHEDULE EVERY 1 DAY DO SET @a = 1", true, Database::Mysql},
        {"CREATE DEFINER=u@h$1.procedure_ PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER = u@10.0.0.1 FUNCTION mysql.f() RETURNS INT", true, Database::Mysql},
        // No program.
        {"CREATE TABLE mysql.p (a INT)", false, Database::None},
        {"CREATE USER u IDENTIFIED BY 'x'", false, Database::None},
        {"CREATE DEFINER=root@localhost VIEW v AS SELECT 1", false, Database::None},
        {"CREATE ALGORITHM=MERGE VIEW v AS SELECT 1", false, Database::None},
        {"ALTER TABLE mysql.user ADD a INT", false, Database::None},
        {"SELECT 1", false, Database::None},
        {"SET @a = 1", false, Database::None},
        {"SET STATEMENT x=1 FOR SELECT 1", false, Database::None},
        {"INSERT INTO procedure VALUES (1)", false, Database::None},
        {"'BEGIN'", false, Database::None},
        {"", false, Database::None},
    };
    for (const HeadCase & c : cases)
    {
        const ProgramHead head = headOf(c.text);
        EXPECT_EQ(head.program(), c.program) << c.text;
        EXPECT_EQ(head.database(), c.database) << c.text;
    }
}

// Once settled, no token changes the answers; the value compares equal to
// any other head that answers alike and is settled.
TEST(ProgramHead, SettlesAfterTheName)
{
    EXPECT_FALSE(headOf("CREATE PROCEDURE mysql").settled());
    EXPECT_EQ(headOf("CREATE PROCEDURE mysql").database(), Database::None);
    EXPECT_TRUE(headOf("CREATE PROCEDURE mysql.").settled());
    EXPECT_EQ(headOf("CREATE PROCEDURE mysql.p() BEGIN SELECT 1; END"), headOf("CREATE FUNCTION mysql.f"));
    EXPECT_EQ(headOf("SELECT 1"), headOf("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(headOf("CREATE PROCEDURE p() BEGIN END"), ProgramHead::insideProgram());
    EXPECT_LE(sizeof(ProgramHead), 4u);
}

using testing::MaskedOnHeap;
using enum UnqualifiedAccountTables;

struct HiddenCase
{
    std::string text;
    UnqualifiedAccountTables accountTables = Never;
    bool oneStatement = false;
};

// The text masked shows neither marker, and the quick look does not pass it
// by.
void expectHidden(const std::vector<HiddenCase> & cases)
{
    for (const HiddenCase & c : cases)
    {
        const ServerReadOptions options{.accountTables = c.accountTables, .oneStatement = c.oneStatement};
        const std::string masked = MaskedOnHeap(c.text, options);
        EXPECT_EQ(masked.find("hunter2"), std::string::npos) << c.text << "\n -> " << masked;
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.text << "\n -> " << masked;
        EXPECT_TRUE(MayHoldSecret(c.text)) << c.text;
    }
}

// Stored programs and compound blocks, each head after the prefixes the
// server takes. BODY stands for the program's statements: one statement
// whose secret word follows the marker, or several with ';' between them.
constexpr std::string_view kHeads[] = {
    "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BODY",
    "ALTER EVENT e DO BODY",
    "CREATE DEFINER = root@localhost PROCEDURE p() BODY",
    "CREATE DEFINER='root'@'localhost' PROCEDURE p() BODY",
    "CREATE DEFINER=`root`@`%` EVENT e ON SCHEDULE EVERY 1 DAY DO BODY",
    "CREATE DEFINER = CURRENT_USER PROCEDURE p() BODY",
    "CREATE DEFINER=CURRENT_USER() FUNCTION f() RETURNS INT BEGIN BODY; RETURN 1; END",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, cut in two
    "CREATE OR REPLACE DEFINER=root@localhost AGGREGATE FUNCTION IF NOT EXISTS f(x INT) RETURNS INT "
    "BEGIN BODY; RETURN 1; END",
    "CREATE PROCEDURE IF NOT EXISTS d.p() BODY",
    "CREATE DEFINER=root@localhost SQL SECURITY INVOKER PROCEDURE p() BODY",
    "SET STATEMENT max_statement_time=0 FOR ALTER EVENT d.e ON SCHEDULE EVERY 1 DAY DO BODY",
    "SET STATEMENT max_statement_time=0, sql_mode=(SELECT 'x') FOR CREATE DEFINER=root@localhost PROCEDURE p() BODY",
    "/*!50003 CREATE*/ /*!50020 DEFINER=root@localhost*/ /*!50003 PROCEDURE p() BODY */",
    "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER t BEFORE INSERT ON x FOR EACH ROW "
    "BODY */",
    "/*M!100000 SET STATEMENT max_statement_time=0 FOR */ CREATE PROCEDURE p() BODY",
    "CREATE PACKAGE BODY pk AS PROCEDURE p AS BEGIN BODY; END; END",
    "CREATE OR REPLACE PACKAGE pk AS PROCEDURE p; END; CREATE PACKAGE BODY pk AS PROCEDURE p AS BEGIN BODY; END; END",
    "BEGIN NOT ATOMIC BODY; END",
    "lbl: BEGIN BODY; END lbl",
    "`lbl` : LOOP BODY; LEAVE lbl; END LOOP",
    "IF 1 THEN BODY; END IF",
    "CASE WHEN 1 THEN BODY; END CASE",
    "WHILE 1 DO BODY; END WHILE",
    "REPEAT BODY; UNTIL 1 END REPEAT",
    "FOR i IN 1..2 DO BODY; END FOR",
    "DECLARE n INT; BEGIN BODY; END",
    "<<lbl>> BEGIN BODY; END",
};

std::string withBody(std::string_view head, std::string_view body)
{
    std::string out(head);
    out.replace(out.find("BODY"), 4, body);
    return out;
}

TEST(StatementRules, ProgramsHoldingASecretWordAreMaskedFromTheirStart)
{
    std::vector<HiddenCase> cases = {
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 'hunter2', @p = PASSWORD('y')"},
        {"ALTER EVENT e DO SET @a = 'hunter2', @b = PASSWORD('x')"},
        {"CREATE DEFINER = root@localhost PROCEDURE p() SET @a = 'hunter2', @b = PASSWORD('x')"},
        {"SET STATEMENT max_statement_time=0 FOR ALTER EVENT d.e ON SCHEDULE EVERY 1 DAY DO BEGIN DECLARE pw TEXT "
         "DEFAULT 'hunter2'; EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(pw)); END",
         Never, true},
        {"DECLARE pw TEXT DEFAULT 'hunter2'; BEGIN EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', "
         "QUOTE(pw)); END"},
    };
    for (std::string_view head : kHeads)
    {
        const std::string one = withBody(head, "SET @a = 'hunter2', @b = PASSWORD('x')");
        // Several statements in its body, and the head after other
        // statements of a text read as one.
        const std::string several = withBody(
            head, "BEGIN SELECT 'a'; SET @a = 'hunter2'; SELECT 'b'; SET @b = PASSWORD('x'); SELECT 'c'; END");
        for (bool oneStatement : {false, true})
        {
            cases.push_back({one, Never, oneStatement});
            cases.push_back({several, Never, oneStatement});
        }
        cases.push_back({"SELECT 'a'; SET @b = 1; " + one, Never, true});
        cases.push_back({"SELECT 'a'; SET @b = 1; " + several, Never, true});
    }
    expectHidden(cases);
}

// Inside a stored program the database of its name decides which account
// tables named alone count: mysql.p always, d.p never, p as the default
// database says. mysql is matched in any letter case.
TEST(StatementRules, AProgramsDatabaseDecidesForItsAccountTables)
{
    const std::string servers = "REPLACE INTO servers VALUES ('s','h','d','u','hunter2',0,'','mysql','')";
    const std::vector<std::string> inMysql = {
        "CREATE PROCEDURE mysql.p() " + servers,
        "CREATE FUNCTION MySQL.f() RETURNS INT BEGIN " + servers + "; RETURN 1; END",
        "CREATE DEFINER=root@localhost EVENT `mysql`.e ON SCHEDULE EVERY 1 DAY DO " + servers,
        "ALTER EVENT mysql.e DO " + servers,
        "CREATE PACKAGE BODY mysql.pk AS PROCEDURE p AS BEGIN " + servers + "; END; END",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, cut in two
        "CREATE PROCEDURE mysql.p() UPDATE global_priv SET Priv = JSON_SET(Priv, '$.plugin', 'hunter2') WHERE "
        "User = 'b'",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, cut in two
        "SET STATEMENT max_statement_time=0 FOR CREATE OR REPLACE TRIGGER mysql.t BEFORE INSERT ON x FOR EACH ROW "
        "BEGIN SET @a = 1; DELETE FROM user WHERE User = 'hunter2'; END",
    };
    std::vector<HiddenCase> cases;
    for (const std::string & text : inMysql)
        for (UnqualifiedAccountTables tables : {Never, WhenWriting})
            cases.push_back({text, tables});
    // Named without a database, the default database decides; an unknown one
    // counts a program as writing.
    cases.push_back({"CREATE PROCEDURE p() " + servers, Always});
    cases.push_back({"CREATE PROCEDURE p() BEGIN SELECT 1; " + servers + "; END", WhenWriting});
    cases.push_back({"SELECT 'hunter2' FROM MySQL.user"});
    cases.push_back({"SELECT 'hunter2' FROM `MYSQL`.`servers`"});
    expectHidden(cases);

    // Another database's program does not write mysql's tables (where the
    // default database is unknown; where it is mysql, a text that names an
    // account table has every literal masked in any case).
    const std::string other = "REPLACE INTO servers VALUES ('s','h','d','u','hunter2',0,'','x','')";
    for (const std::string & text : {"CREATE PROCEDURE d.p() " + other, "CREATE PROCEDURE `mysqlx`.p() " + other})
        EXPECT_EQ(MaskedOnHeap(text, {.accountTables = WhenWriting}), text);
    EXPECT_EQ(MaskedOnHeap("CREATE PROCEDURE p() " + other), "CREATE PROCEDURE p() " + other);
}

// A statement that names an account table has every literal masked from its
// start; the statements before and after it keep theirs, and so do an
// account statement's account names before its first secret word.
TEST(StatementRules, StatementsNamingAnAccountTableAreMaskedFromTheirStart)
{
    expectHidden({
        {"UPDATE (SELECT 'hunter2' AS p) AS x, mysql.global_priv g SET g.Priv = JSON_SET(g.Priv, "
         "'$.authentication_string', PASSWORD(x.p)) WHERE g.User = 'b'"},
        {"WITH x AS (SELECT 'hunter2' p) INSERT INTO mysql.global_priv VALUES ('localhost','b', 'hunter2')"},
        {"INSERT INTO t SELECT 'hunter2', PASSWORD(p) FROM mysql.user"},
        {"SELECT 1; SELECT 'hunter2', 2 FROM /* c */ mysql . servers; SELECT 3"},
        {"SELECT 'hunter2' FROM user", Always},
        {"SELECT 'hunter2' FROM t; INSERT INTO user VALUES (1)", WhenWriting, true},
    });
    // (Where the default database is mysql, or the text names mysql with an
    // account table, every literal is masked: these are read where neither
    // holds, but for those that show what is masked anyway.)
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"UPDATE (SELECT 'pw' AS p) AS x, mysql.global_priv g SET g.Priv = JSON_SET(g.Priv, "
         "'$.authentication_string', PASSWORD(x.p)) WHERE g.User = 'b'",
         "UPDATE (SELECT '***' AS p) AS x, mysql.global_priv g SET g.Priv = JSON_SET(g.Priv, '***', PASSWORD(x.p)) "
         "WHERE g.User = '***'"},
        {"WITH x AS (SELECT 'pw' p) INSERT INTO mysql.global_priv VALUES ('localhost','b', 'pw')",
         "WITH x AS (SELECT '***' p) INSERT INTO mysql.global_priv VALUES ('***','***', '***')"},
        {"SELECT 'a'; INSERT INTO user VALUES ('pw'); SELECT 'c'",
         "SELECT 'a'; INSERT INTO user VALUES ('***'); SELECT 'c'"},
        {"CREATE USER 'a'@'%', user@'%' IDENTIFIED BY 'pw'", "CREATE USER 'a'@'%', user@'%' IDENTIFIED BY '***'"},
        {"CREATE OR REPLACE USER 'a'@'%' IDENTIFIED BY 'pw'", "CREATE OR REPLACE USER 'a'@'%' IDENTIFIED BY '***'"},
        {"DROP USER 'a'@'%'", "DROP USER 'a'@'%'"},
        {"GRANT r1 TO 'a'@'%', user", "GRANT r1 TO 'a'@'%', user"},
        {"GRANT SELECT ON mysql.user TO 'a'@'%'", "GRANT SELECT ON mysql.user TO '***'@'***'"},
    };
    for (const auto & [text, masked] : kept)
        EXPECT_EQ(MaskedOnHeap(text, {.accountTables = WhenWriting}), masked) << text;
}

// Where the default database is not known, an account table named alone
// counts in a statement that writes (global_priv always).
TEST(StatementRules, UnknownDatabaseCountsWrites)
{
    expectHidden({
        {"CREATE TABLE t2 SELECT Priv FROM global_priv WHERE User = 'hunter2'", WhenWriting},
        {"CREATE TABLE t2 SELECT 'hunter2' AS a, Priv FROM global_priv", WhenWriting},
        {"WITH c AS (SELECT 1) UPDATE user SET authentication_str = 'hunter2'", WhenWriting},
        {"WITH c AS (SELECT 'hunter2') UPDATE user SET x = 1", WhenWriting},
        {"SET @b = (SELECT COUNT(*) FROM user), @a = 'hunter2'", WhenWriting},
        {"SET @a = 'hunter2', @b = (SELECT COUNT(*) FROM servers)", WhenWriting},
        {"INSERT INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')", WhenWriting},
        {"REPLACE INTO servers VALUES ('s1', 'h', 'd', 'u', 'hunter2', 0, '', 'mysql', '')", WhenWriting},
        {"DELETE FROM user WHERE Host = 'hunter2'", WhenWriting},
        {"LOAD DATA INFILE 'hunter2' INTO TABLE user", WhenWriting},
        {"ANALYZE DELETE FROM user WHERE Host = 'hunter2'", WhenWriting},
    });
    const std::string read = "SELECT 'a' FROM user";
    EXPECT_EQ(MaskedOnHeap(read, {.accountTables = WhenWriting}), read);
}

// ANALYZE runs the statement after it, FORMAT = JSON or not: one that writes
// rows writes them.
TEST(StatementRules, AnalyzeOfAStatementThatWritesWrites)
{
    expectHidden({
        {"ANALYZE UPDATE servers s, (SELECT 'hunter2' AS p) AS x SET s.Password = x.p WHERE s.Server_name = 's1'",
         WhenWriting},
        {"ANALYZE INSERT INTO servers SELECT 's2', 'h', 'd', 'u', 'hunter2', 3306, '', 'x', ''", WhenWriting},
        {"ANALYZE FORMAT=JSON REPLACE INTO servers VALUES ('s2', 'h', 'd', 'u', 'hunter2', 3306, '', 'x', '')",
         WhenWriting},
        {"analyze format = json delete from user where Host = 'hunter2'", WhenWriting},
        {"ANALYZE UPDATE user SET x = 'hunter2'", Always},
    });
    for (const std::string text : {"ANALYZE TABLE user", "ANALYZE SELECT 'a' FROM user"})
        EXPECT_EQ(MaskedOnHeap(text, {.accountTables = WhenWriting}), text);
}

// Only a name in a table's place counts as an account table: after a word a
// table's name may follow (FROM, INTO, JOIN, UPDATE, TABLE, ...), a lone '.',
// or ',' and '(' in what may be a table list. A column, a function or a
// variable named user is none: a column list, VALUES, a select list, SET's
// assignments and a call's arguments hold no table.
TEST(StatementRules, OnlyANameInATablesPlaceIsATable)
{
    expectHidden({
        {"INSERT INTO user (User, Host) VALUES ('hunter2', 'x')", WhenWriting},
        {"INSERT user VALUES ('%', 'hunter2')", WhenWriting},
        {"INSERT LOW_PRIORITY IGNORE INTO user VALUES ('%', 'hunter2')", WhenWriting},
        {"UPDATE (SELECT 'hunter2' AS p) AS x, servers s SET s.Password = x.p", WhenWriting},
        {"UPDATE t JOIN u ON t.a = u.a, user SET t.b = 'hunter2'", WhenWriting},
        {"UPDATE t FORCE INDEX (i), user SET t.b = 'hunter2'", WhenWriting},
        {"INSERT INTO t SELECT 'hunter2' FROM x, user", WhenWriting},
        {"INSERT INTO t SELECT 'hunter2' FROM (x, user)", WhenWriting},
        {"INSERT INTO t SELECT 'hunter2' FROM x LEFT JOIN (y, user) ON 1", WhenWriting},
        {"INSERT INTO t VALUES ('hunter2', (SELECT 1 FROM x, user))", WhenWriting},
        {"DELETE a, user FROM a JOIN b WHERE a.x = 'hunter2'", WhenWriting},
        {"DELETE FROM a USING a, user WHERE a.x = 'hunter2'", WhenWriting},
        {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 'hunter2'; UPDATE user SET b = 1; END",
         WhenWriting},
        {"SELECT 'hunter2' /* x */ FROM /* y */ user", Always},
        {"SELECT 'hunter2' FROM x WHERE a IN (SELECT b FROM servers)", Always},
    });
    for (const std::string text : {
             "INSERT INTO d.t2 (user, note) VALUES ('bob', 'x')",
             "INSERT INTO t VALUES (1, USER()), ('a', 'b')",
             "INSERT INTO t (a, user) SELECT 'a', user FROM x",
             "INSERT INTO t PARTITION (p1) (user) VALUES ('a')",
             "UPDATE t SET user = 'bob', note = 'x' WHERE user = 'a'",
             "INSERT INTO t SET user = 'bob'",
             "SET @user = 'bob'",
             "INSERT INTO t VALUES ('a') RETURNING user, 'b'",
             "CALL p('a', user)",
         })
        EXPECT_EQ(MaskedOnHeap(text, {.accountTables = WhenWriting}), text);
}

// A name after a lone dot (after a word that a table's name may follow, a
// blank or comment or not) is a table of the default database, or of a
// stored program's; after a name, the dot qualifies it.
TEST(StatementRules, ANameAfterALoneDotIsOfTheDefaultDatabase)
{
    expectHidden({
        {"REPLACE INTO .servers VALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", WhenWriting},
        {"REPLACE INTO . global_priv VALUES ('%', 'u', 'hunter2')", WhenWriting},
        {"INSERT INTO .`servers` VALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", WhenWriting},
        {"INSERT INTO /**/.user VALUES ('%', 'u', 'hunter2')", WhenWriting},
        {"UPDATE t, .user SET t.a = 'hunter2'", WhenWriting},
        {"UPDATE .user SET Host = 'hunter2'", Always},
        {"CREATE PROCEDURE mysql.p() REPLACE INTO .servers VALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')"},
    });
    for (const std::string text :
         {"INSERT INTO d.servers VALUES ('s', 'x')", "INSERT INTO d .servers VALUES ('s', 'x')",
          "INSERT INTO `into`.servers VALUES ('s', 'x')", "UPDATE t SET t .user = 'x'"})
        EXPECT_EQ(MaskedOnHeap(text, {.accountTables = WhenWriting}), text);
}

// A byte above 0x7F that a single-byte character set takes as a blank (0xA0
// in latin1, the server's default, 0xFF in cp866) separates words, and so
// may any such byte where the character set is not known: read both ways.
TEST(StatementRules, AHighByteThatMayBeABlankSeparatesWords)
{
    expectHidden({
        {"REPLACE INTO servers\xA0VALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", WhenWriting},
        {"REPLACE INTO servers\xFFVALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')", WhenWriting},
        {"INSERT\xA0INTO user VALUES ('%', 'u', 'hunter2')", WhenWriting},
        {"UPDATE\xA0\xA0global_priv SET Priv = 'hunter2'", WhenWriting},
        {"ALTER\xA0"
         "EVENT d.e DO BEGIN DECLARE pw TEXT DEFAULT 'hunter2'; EXECUTE IMMEDIATE pw; END"},
        {"ALTER EVENT mysql\xA0.e DO REPLACE INTO servers VALUES ('s', 'h', 'd', 'u', 'hunter2', 0, '', 'x', '')"},
    });
    // A character whose last byte is 0xA0 in UTF-8 still reads as one word.
    const std::string utf8 = "INSERT INTO t\xC3\xA0 VALUES ('x')";
    EXPECT_EQ(MaskedOnHeap(utf8, {.accountTables = WhenWriting}), utf8);
}

// A text read as one statement: no ';' ends its secret word.
TEST(StatementRules, OneStatementRunsToTheTextsEnd)
{
    expectHidden({
        {"ALTER USER u IDENTIFIED BY 'x'; SET @a = 'hunter2'", Never, true},
        {"SELECT PASSWORD('x'); SELECT 'hunter2'", Never, true},
        {"/*!50000 SELECT PASSWORD('x'); */ SELECT 'hunter2'", Never, true},
        {"SET sql_mode = 'ANSI_QUOTES'; CREATE USER u IDENTIFIED BY 'x'; SELECT \"a\\\"', 'hunter2'", Never, true},
    });
    // Read as several statements, the next one begins afresh.
    EXPECT_EQ(MaskedOnHeap("SELECT PASSWORD('x'); SELECT 'b'"), "SELECT PASSWORD('***'); SELECT 'b'");
    EXPECT_EQ(MaskedOnHeap("SELECT PASSWORD('x'); SELECT 'b'", {.oneStatement = true}),
              "SELECT PASSWORD('***'); SELECT '***'");
}

// Readings step through a long comment in 64-byte chunks, where readings in
// it meet: a secret word that ends at a chunk's edge, runs across it, or
// ends in the next one counts, whatever the comment's kind and alignment.
TEST(StatementRules, SecretWordsAcrossChunkEdgesOfLongComments)
{
    std::vector<HiddenCase> cases;
    for (const std::string_view open : {"/* ", "/*! ", "/*!50000 ", "# ", "-- "})
        for (const std::string_view before : {"SELECT 1 ", "SELECT 12 ", "SELECT 1 ,1  "})
            for (size_t n = 96; n <= 136; ++n)
            {
                const std::string_view close = open[0] == '/' ? " */" : "\n";
                cases.push_back({std::string(before) + std::string(open) + std::string(n, 'x') + "PASSWORD"
                                 + std::string(close) + ", 'hunter2'"});
            }
    // The brief's alignments: the word ending at byte 128 and across it.
    ASSERT_EQ(std::string("SELECT 1 /* ").size() + 108 + 8, 128u);
    expectHidden(cases);
}

// An executable comment whose ';' ends a statement: the server reads on after
// its "*/" as code, or (its version too new) after the whole comment; every
// quoted text after the secret word is masked in each reading.
TEST(StatementRules, QuotesAfterAnExecutableCommentsEnd)
{
    const std::string text = "/*!50000 SELECT 1; */*'*/, PASSWORD('x') -- '";
    for (bool oneStatement : {false, true})
    {
        const std::string masked = MaskedOnHeap(text, {.oneStatement = oneStatement});
        EXPECT_EQ(masked, "/*!50000 SELECT 1; */*'***'***'***'") << oneStatement;
    }
}

} // namespace
} // namespace sqlmask
