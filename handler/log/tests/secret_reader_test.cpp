#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/loggable_text.h"
#include "handler/log/secret_reader.h"

/// The parser's own reading of a text: stored programs recognised by their
/// head after any prefix, account tables resolved as the server resolves
/// them (inside a program by the database of its name).

namespace
{

struct ReadCase
{
    std::string text;
    std::string masked;
};

/// `text` as the parser's reading masks it, read from an exact-size heap
/// copy: as one text, and with each part after a ';' read alone as well.
std::string parserReading(std::string_view text, bool pieces)
{
    auto copy = std::make_unique<char[]>(std::max<size_t>(text.size(), 1));
    std::memcpy(copy.get(), text.data(), text.size());
    const std::string_view exact(copy.get(), text.size());
    std::vector<sqlmask::MaskSpan> spans;
    SecretReader reader(exact, spans);
    reader.read(IN_SQL, false, false);
    if (pieces)
        reader.readPieces(false);
    mergeSpans(spans);
    return renderMerged(exact, spans);
}

void expectRead(const std::vector<ReadCase> & cases)
{
    for (const ReadCase & c : cases)
        for (const bool pieces : {false, true})
            EXPECT_EQ(parserReading(c.text, pieces), c.masked) << c.text << (pieces ? " (in pieces)" : "");
}

/// A name without a database inside a program of another database is no
/// account table; one after `d.` never is.
TEST(SecretReader, AProgramOfAnotherDatabaseNamesNoAccountTable)
{
    const std::vector<std::string> clear = {
        "CREATE PROCEDURE d.p() BEGIN SET @m = 'a'; UPDATE user SET Host = Host WHERE User = 'b'; END",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written on two lines
        "CREATE DEFINER=`root`@`%` TRIGGER d.tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET @m = 'a'; DELETE FROM "
        "servers WHERE Host = 'b'; END",
        "SET STATEMENT max_statement_time=0 FOR CREATE EVENT `d`.e ON SCHEDULE EVERY 1 DAY DO BEGIN SET @m = 'a'; "
        "SELECT * FROM global_priv WHERE User = 'b'; END",
        "/*!50003 CREATE*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003 PROCEDURE d.p() lbl: BEGIN SET @m = "
        "'a'; INSERT INTO user VALUES ('b'); END lbl */",
        "UPDATE d.user SET Host = 'a' WHERE Name = 'b'",
        "SELECT Host FROM user WHERE User = 'a'",
        "CREATE TABLE t (a CHAR(1) DEFAULT 'x'); SELECT 'y' FROM servers",
    };
    for (const std::string & text : clear)
        expectRead({{text, text}});
}

/// A program of the database mysql, or of none named (quistor knows no
/// default database, and a program may write), names the account table:
/// every literal from its start is masked.
TEST(SecretReader, AProgramOfMysqlOrOfNoDatabaseNamesAnAccountTable)
{
    expectRead({
        {"CREATE PROCEDURE MySQL.p() BEGIN SET @m = 'a'; SELECT Host FROM user WHERE User = 'b'; END",
         "CREATE PROCEDURE MySQL.p() BEGIN SET @m = '***'; SELECT Host FROM user WHERE User = '***'; END"},
        {"CREATE DEFINER=CURRENT_USER FUNCTION `mysql`.f() RETURNS INT BEGIN SET @m = 'a'; RETURN (SELECT COUNT(*) "
         "FROM servers); END",
         "CREATE DEFINER=CURRENT_USER FUNCTION `mysql`.f() RETURNS INT BEGIN SET @m = '***'; RETURN (SELECT COUNT(*) "
         "FROM servers); END"},
        {"CREATE PROCEDURE p() BEGIN SET @m = 'a'; SELECT Host FROM user WHERE User = 'b'; END",
         "CREATE PROCEDURE p() BEGIN SET @m = '***'; SELECT Host FROM user WHERE User = '***'; END"},
        {"BEGIN NOT ATOMIC SET @m = 'a'; SELECT Host FROM user; END",
         "BEGIN NOT ATOMIC SET @m = '***'; SELECT Host FROM user; END"},
    });
}

/// Program heads after every prefix the server takes, and compound blocks:
/// a secret word anywhere masks every literal from the start.
TEST(SecretReader, ProgramHeadsAfterEveryPrefix)
{
    expectRead({
        {"SET STATEMENT max_statement_time=0 FOR CREATE PROCEDURE p() SET @m = 'a', @p = PASSWORD('b')",
         "SET STATEMENT max_statement_time=*** FOR CREATE PROCEDURE p() SET @m = '***', @p = PASSWORD('***')"},
        {"CREATE DEFINER='root'@'localhost' /* password */ PROCEDURE p() SELECT 1",
         "CREATE DEFINER='***'@'***' /* password */ PROCEDURE p() SELECT ***"},
        {"lbl: LOOP SET @m = 'a'; SET @p = PASSWORD('b'); END LOOP lbl",
         "lbl: LOOP SET @m = '***'; SET @p = PASSWORD('***'); END LOOP lbl"},
        {"IF 1 THEN SET @m = 'a'; SET @p = PASSWORD('b'); END IF",
         "IF *** THEN SET @m = '***'; SET @p = PASSWORD('***'); END IF"},
        /// A comment before the program is none of it.
        {"-- note 'x'\nCREATE PROCEDURE p() BEGIN SET @m = 'a', @p = PASSWORD('b'); END",
         "-- note 'x'\nCREATE PROCEDURE p() BEGIN SET @m = '***', @p = PASSWORD('***'); END"},
        {"CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p1 AS BEGIN SET @m = 'a'; END; PROCEDURE set_password AS "
         "BEGIN NULL; END; END",
         "CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p1 AS BEGIN SET @m = '***'; END; PROCEDURE set_password AS "
         "BEGIN NULL; END; END"},
    });
}

/// A statement that names an account table where no database is known has
/// every literal from its start masked, a statement that may write rows
/// (WITH, SET) included; one in a comment makes only what follows secret.
TEST(SecretReader, AStatementNamingAnAccountTableFromItsStart)
{
    expectRead({
        {"WITH x AS (SELECT 'a' p) INSERT INTO user VALUES ('b')",
         "WITH x AS (SELECT '***' p) INSERT INTO user VALUES ('***')"},
        {"SET @a = 'a', @b = (SELECT COUNT(*) FROM user), @c = 'c'",
         "SET @a = '***', @b = (SELECT COUNT(*) FROM user), @c = '***'"},
        {"UPDATE (SELECT 'a' AS p) AS x, mysql.global_priv g SET g.Priv = x.p",
         "UPDATE (SELECT '***' AS p) AS x, mysql.global_priv g SET g.Priv = x.p"},
        /// A comment names no table: only what follows is masked.
        {"SELECT 1 /* mysql.user */, 'a'", "SELECT 1 /* mysql.user */, '***'"},
    });
}

/// ANALYZE runs the statement after it: ANALYZE [FORMAT = JSON] of a
/// statement that writes rows writes them, and names an account table where
/// no database is known; ANALYZE TABLE and ANALYZE SELECT write none.
TEST(SecretReader, AnalyzeOfAStatementThatWritesWrites)
{
    expectRead({
        {"ANALYZE UPDATE servers s, (SELECT 'pw' AS p) AS x SET s.Password = x.p WHERE s.Server_name = 's1'",
         "ANALYZE UPDATE servers s, (SELECT '***' AS p) AS x SET s.Password = x.p WHERE s.Server_name = '***'"},
        {"ANALYZE INSERT INTO servers SELECT 's2', 'h', 'd', 'u', 'pw', 3306, '', 'x', ''",
         "ANALYZE INSERT INTO servers SELECT '***', '***', '***', '***', '***', ***, '***', '***', '***'"},
        {"ANALYZE FORMAT=JSON REPLACE INTO user VALUES ('%', 'u', 'pw')",
         "ANALYZE FORMAT=JSON REPLACE INTO user VALUES ('***', '***', '***')"},
        {"analyze format = json delete from user where Host = 'pw'",
         "analyze format = json delete from user where Host = '***'"},
        {"ANALYZE TABLE user", "ANALYZE TABLE user"},
        {"ANALYZE SELECT 'a' FROM user", "ANALYZE SELECT 'a' FROM user"},
    });
}

/// Only a name in a table's place is an account table where no database is
/// known: a column, a function or a variable named user is none.
TEST(SecretReader, OnlyANameInATablesPlaceIsATable)
{
    for (const std::string text : {
             "INSERT INTO d.t2 (user, note) VALUES ('bob', 'x')",
             "INSERT INTO t VALUES (1, USER()), ('a', 'b')",
             "INSERT INTO t (a, user) SELECT 'a', user FROM x",
             "UPDATE t SET user = 'bob', note = 'x' WHERE user = 'a'",
             "SET @user = 'bob'",
         })
        expectRead({{text, text}});
    expectRead({
        {"INSERT INTO user (User, Host) VALUES ('bob', 'x')", "INSERT INTO user (User, Host) VALUES ('***', '***')"},
        {"UPDATE (SELECT 'a' AS p) AS x, servers s SET s.Password = x.p",
         "UPDATE (SELECT '***' AS p) AS x, servers s SET s.Password = x.p"},
        {"INSERT INTO t SELECT 'a' FROM (x, user)", "INSERT INTO t SELECT '***' FROM (x, user)"},
        {"DELETE a, user FROM a JOIN b WHERE a.x = 'a'", "DELETE a, user FROM a JOIN b WHERE a.x = '***'"},
        {"CREATE PROCEDURE p() BEGIN SELECT a, b FROM x; UPDATE user SET c = 'a'; END",
         "CREATE PROCEDURE p() BEGIN SELECT a, b FROM x; UPDATE user SET c = '***'; END"},
    });
}

/// A statement after a program's end is no longer resolved by the
/// program's database: both readings together mask its account table's
/// literals, whether the program's body was a block or one statement.
TEST(SecretReader, AStatementAfterAProgramOfAnotherDatabase)
{
    for (const std::string program :
         {"CREATE PROCEDURE d.p() BEGIN SELECT 1; END", "CREATE PROCEDURE d.p() lbl: BEGIN SELECT 1; END lbl",
          "CREATE PROCEDURE d.p() SELECT 1", "CREATE TRIGGER d.t BEFORE INSERT ON t FOR EACH ROW SET @a = 1",
          "CREATE PROCEDURE d.p() SELECT begin FROM t"})
    {
        const std::string text = program + "; UPDATE user SET plugin = 'hunter2' WHERE User = 'bob'";
        for (const bool pieces : {false, true})
            EXPECT_EQ(parserReading(text, pieces).find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(loggableText(text, LogTextStart::socketRequest()).find("hunter2"), std::string::npos) << text;
    }
}

}
