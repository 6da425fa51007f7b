// The coarse words: statements whose words the exact reading may cut
// otherwise than the server (a byte the character set takes as blank, a lone
// dot, a definer's host with dots, a program renamed into mysql) are masked
// whole where their ASCII words name an account table of mysql, or a secret
// word in a stored program or compound block; statements whose words do not
// are masked as the exact reading alone masks them.

#include <gtest/gtest.h>

#include <string>

#include "sqlmask/coarse_words.h"
#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;
using testing::MaskedOnHeap;

constexpr auto kNever = UnqualifiedAccountTables::Never;
constexpr auto kAlways = UnqualifiedAccountTables::Always;
constexpr auto kWhenWriting = UnqualifiedAccountTables::WhenWriting;

// A row of mysql.servers whose password is the marker "s3cr3t".
#define SERVERS_ROW "VALUES ('s1', '127.0.0.1', 'd', 'u', 's3cr3t', 3306, 'none', 'mysql', 'root')"
// A body that stores a password before its first secret word.
#define BODY                                                                                                           \
    "BEGIN DECLARE x TEXT DEFAULT 's3cr3t'; EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); END"

// A procedure written straight into mysql.proc (type 2 is PROCEDURE), its
// body BODY in two hexadecimal values cut before its first secret word.
#define PROC_ROW                                                                                                       \
    "INSERT INTO mysql.proc (db, name, type, specific_name, language, sql_data_access, is_deterministic, "             \
    "security_type, param_list, returns, body, definer, sql_mode, comment, character_set_client, "                     \
    "collation_connection, db_collation) VALUES ('d', 'pz', 2, 'pz', 'SQL', 'CONTAINS_SQL', 'NO', 'DEFINER', '', '', " \
    "CONCAT(0x424547494e204445434c415245207820544558542044454641554c542027733363723374273b20, "                        \
    "0x4558454355544520494d4d45444941544520434f4e4341542827414c544552205553455220617070204944454e54494649454420425920" \
    "272c2051554f5445287829293b20454e44), "                                                                            \
    "'root@localhost', '', '', 'utf8mb4', 'utf8mb4_general_ci', 'utf8mb4_general_ci')"

// The same procedure's row as a statement may write it with mysql's proc
// table named apart: the columns the server needs, none of whose names
// holds a secret word.
#define PROC_COLUMNS                                                                                                   \
    "(db, name, type, specific_name, param_list, returns, body, definer, comment) VALUES ('d', 'pz', 2, 'pz', '', "    \
    "'', "                                                                                                             \
    "CONCAT(0x424547494e204445434c415245207820544558542044454641554c542027733363723374273b20, "                        \
    "0x4558454355544520494d4d45444941544520434f4e4341542827414c544552205553455220617070204944454e54494649454420425920" \
    "272c2051554f5445287829293b20454e44), 'root@localhost', '')"
// That body set on a row of mysql.proc.
#define PROC_BODY_SET                                                                                                  \
    "SET proc.body = CONCAT(0x424547494e204445434c415245207820544558542044454641554c542027733363723374273b20, "        \
    "0x4558454355544520494d4d45444941544520434f4e4341542827414c544552205553455220617070204944454e54494649454420425920" \
    "272c2051554f5445287829293b20454e44) WHERE proc.db = 'd' AND proc.name = 'pz'"

struct HostileCase
{
    const char * name;
    const char * text;
    UnqualifiedAccountTables accountTables;
};

// Each shows its marker where the exact reading alone masks it (each was
// checked so); the server stores the password of each.
const HostileCase kHostileCases[] = {
    {"event renamed into mysql",
     "ALTER EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE RENAME TO mysql.e ENABLE DO "
     "REPLACE INTO servers " SERVERS_ROW,
     kNever},
    {"definer host with a dot after it",
     "ALTER DEFINER=evd@x_. EVENT mysql.e ON SCHEDULE AT CURRENT_TIMESTAMP DO REPLACE INTO servers " SERVERS_ROW,
     kNever},
    {"definer host with a dot before it",
     "ALTER DEFINER=evd@._y EVENT mysql.e ON SCHEDULE AT CURRENT_TIMESTAMP DO REPLACE INTO servers " SERVERS_ROW,
     kNever},
    {"lone dot before the table", "REPLACE INTO .servers " SERVERS_ROW, kAlways},
    {"lone dot and a blank", "REPLACE INTO . global_priv VALUES ('localhost', 'u', '{\"s3cr3t\":1}')", kAlways},
    {"lone dot before a quoted table", "REPLACE INTO .`servers` " SERVERS_ROW, kAlways},
    {"procedure of mysql writing a lone dot's table", "CREATE PROCEDURE mysql.p() REPLACE INTO .servers " SERVERS_ROW,
     kNever},
    {"0xA0 after the table", "REPLACE INTO mysql.servers\xa0" SERVERS_ROW, kNever},
    {"0xFF after the table (cp866)", "REPLACE INTO mysql.servers\xff" SERVERS_ROW, kNever},
    {"0xA0 in the event's head",
     "ALTER\xa0"
     "EVENT d.e ON SCHEDULE EVERY 1 DAY DO " BODY,
     kNever},
    {"0xA0 before the event's dot",
     "ALTER EVENT mysql\xa0.e ON SCHEDULE AT CURRENT_TIMESTAMP DO REPLACE INTO servers " SERVERS_ROW, kNever},
    {"0xA0 in a block's head",
     "IF\xa0"
     "1 THEN DECLARE x TEXT DEFAULT 's3cr3t'; EXECUTE IMMEDIATE "
     "CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); END IF",
     kNever},
    // A stored program defined without CREATE: CALL d.pz() runs it.
    {"procedure written into mysql.proc", PROC_ROW, kNever},
    // A row of mysql.proc written where the database is unknown (a session
    // that ran USE mysql before): proc where a written table's name stands.
    {"procedure row, the default database unknown", "INSERT INTO proc " PROC_COLUMNS, kWhenWriting},
    {"procedure row after a lone dot", "INSERT INTO .proc " PROC_COLUMNS, kWhenWriting},
    {"procedure body set by a joined update", "UPDATE d.t, proc " PROC_BODY_SET, kWhenWriting},
    // mysql and proc apart, with what may be a comment between them: a
    // comment mark in an earlier text, and a comment nested in a skipped
    // version comment (the server skips both of them whole).
    {"comment mark in an earlier text", "UPDATE (SELECT '/*' AS a) AS x, mysql /* c */ . proc " PROC_BODY_SET, kNever},
    {"line comment mark in an earlier text", "UPDATE (SELECT '#' AS a) AS x, mysql /* c */ . proc " PROC_BODY_SET,
     kNever},
    {"comment nested in a skipped version comment", "INSERT INTO mysql /*!999999 /* */ x */ . proc " PROC_COLUMNS,
     kNever},
    // With the default database mysql, ALTER TABLE's RENAME makes d.t
    // mysql's user table, with the new column's default in every row.
    {"table renamed into mysql's user table", "ALTER TABLE d.t ADD COLUMN Note TEXT DEFAULT 's3cr3t', RENAME user",
     kAlways},
};

TEST(CoarseWordsTest, HostileFormsAreMaskedWhole)
{
    for (const HostileCase & c : kHostileCases)
    {
        ServerReadOptions options;
        options.accountTables = c.accountTables;
        options.oneStatement = true;
        const HeapText heap(c.text);
        EXPECT_TRUE(CoarseWordsMaskAll(heap.view(), c.accountTables)) << c.name;
        EXPECT_TRUE(MayHoldSecret(heap.view())) << c.name;
        const std::string masked = MaskedOnHeap(c.text, options);
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.name << ": " << masked;
        EXPECT_EQ(masked.find("733363723374"), std::string::npos) << c.name << " (hexadecimal): " << masked;
    }
}

// Forms the exact reading follows: the coarse test masks them whole anyway
// (the words are found whatever separates them).
TEST(CoarseWordsTest, SeparatorsDoNotHideWords)
{
    const HeapText texts[] = {
        HeapText("REPLACE INTO mysql/**/./**/servers " SERVERS_ROW),
        HeapText("REPLACE INTO `mysql`.`servers` " SERVERS_ROW),
        HeapText("REPLACE INTO \"mysql\".\"servers\" " SERVERS_ROW),
        HeapText("REPLACE INTO [mysql].[servers] " SERVERS_ROW),
        HeapText("REPLACE INTO mysql#x\n.servers " SERVERS_ROW),
        HeapText("REPLACE INTO mysql.servers\\" SERVERS_ROW),
        HeapText("/*!50003CREATE*/ /*!50003PROCEDURE*/ d.p() SET @a = 'x', @b = 'y' + password"),
        HeapText("/*M!100000ALTER*/ EVENT d.e DO SET @a = 'x' + password"),
        HeapText("lbl: LOOP SET @a = 'x'; SET @b = password; END LOOP lbl"),
        HeapText("<<lbl>> BEGIN SET @a = 'x'; SET @b = password; END"),
        HeapText("BEGIN NOT ATOMIC SET @a = 'x'; SET @b = password; END$$"),
        HeapText("CASE WHEN 1 THEN SET @a = 'x'; SET @b = p\xc3\xa4ssword; END CASE"),
    };
    for (const HeapText & t : texts)
        EXPECT_TRUE(CoarseWordsMaskAll(t.view(), kNever)) << t.view();
}

struct Verdict
{
    const char * text;
    UnqualifiedAccountTables accountTables;
    bool masksAll;
};

// Where the words do not hold both halves of a trigger: the exact reading
// alone decides. IF and CASE without THEN, and a block's word without END,
// begin no block the server runs; a kind word without CREATE or ALTER
// defines no program.
constexpr Verdict kVerdicts[] = {
    {"INSERT INTO servers VALUES ('a')", kNever, false},
    {"INSERT INTO servers VALUES ('a')", kWhenWriting, false},
    {"INSERT INTO servers VALUES ('a')", kAlways, true},
    {"SELECT user, host FROM d.t WHERE host = 'a'", kNever, false},
    {"SELECT 'a' FROM mysql.db", kNever, false},
    {"SELECT 'a' FROM mysql.user", kNever, true},
    {"SELECT 'a' FROM mysqlx.user", kNever, false},
    {"SELECT 'a' FROM mysql.users", kNever, false},
    {"CREATE USER IF NOT EXISTS 'u'@'h' IDENTIFIED BY 'x'", kNever, false},
    {"CREATE TABLE IF NOT EXISTS t (a TEXT DEFAULT 'a', password_hash TEXT)", kNever, false},
    {"SET PASSWORD FOR 'u'@'h' = PASSWORD('x')", kNever, false},
    {"SELECT IF(password = '', 'a', 'b') FROM t", kNever, false},
    {"SELECT CASE WHEN password = '' THEN 'a' ELSE 'b' END FROM t", kNever, true},
    {"GRANT EXECUTE ON PROCEDURE d.p TO 'u'@'h'", kNever, false},
    {"CREATE FUNCTION f() RETURNS TEXT RETURN 'x'", kNever, false},
    {"CREATE FUNCTION f() RETURNS TEXT RETURN CONCAT('x', x_password)", kNever, true},
    {"BEGIN; UPDATE t SET a = 'x', password = 'y'", kNever, false},
    {"BEGIN NOT ATOMIC SELECT 'x', passwordless; END", kNever, true},
    {"REPEAT SELECT 'x', password; UNTIL 1 END REPEAT", kNever, true},
    {"BEGIN NOT ATOMIC SELECT 'x' FROM t; END", kAlways, false},
    // USER right after an account statement's verb is its keyword; a
    // quote right after mysql begins a text, so it qualifies nothing.
    {"CREATE USER 'u'@'h'", kAlways, false},
    {"create or replace  user 'u'@'h'", kAlways, false},
    {"DROP USER 'u'@'h', 'v'@'h'", kAlways, false},
    {"RENAME USER 'u'@'h' TO 'v'@'h'", kAlways, true}, // RENAME user may name a table
    {"CREATE/**/USER 'u'@'h'", kAlways, true},
    {"CREATE OR\nREPLACE USER 'u'@'h'; REPLACE user VALUES ('x')", kAlways, true},
    {"REPLACE user VALUES ('x')", kAlways, true},
    {"CREATE OR REPLACE TABLE t SELECT 'x' FROM user", kAlways, true},
    {"INSERT INTO servers VALUES ('s', 'mysql')", kNever, false},
    {"INSERT INTO mysql.servers VALUES ('s', 'x')", kNever, true},
    // mysql's tables of stored programs count as its account tables do.
    {"SELECT name FROM mysql.proc WHERE db = 'd'", kNever, true},
    {"SELECT name FROM proc WHERE db = 'd'", kNever, false},
    {"SELECT name FROM proc WHERE db = 'd'", kAlways, true},
    {"SELECT 'a' FROM mysql.event", kNever, true},
    {"SELECT 'a' FROM mysql.procs_priv", kNever, false},
    {"SELECT 'a' FROM d.proc WHERE 'mysql'", kNever, false},
    // PROC and EVENT count named in mysql, a comment maybe between.
    {"SELECT 'a' FROM mysql /* x y */ . proc", kNever, true},
    {"SELECT 'a' FROM mysql -- x y\n.`event`", kNever, true},
    {"SELECT 'a' FROM mysql#x\n.proc", kNever, true},
    {"SELECT 'a' FROM `mysql`.`PROC`", kNever, true},
    {"CREATE PROCEDURE mysql.p() INSERT INTO proc VALUES ('a')", kNever, true},
    {"ALTER EVENT e RENAME TO mysql.e DO INSERT INTO proc VALUES ('a')", kNever, true},
    {"UPDATE proc SET body = 'a'", kAlways, true},
    {"USE mysql; UPDATE proc SET body = 'a'", kNever, true},
    // A program's database named after IF NOT EXISTS or PACKAGE BODY.
    {"CREATE PROCEDURE IF NOT EXISTS mysql.p() INSERT INTO proc VALUES ('a')", kNever, true},
    {"CREATE EVENT IF NOT EXISTS mysql.e ON SCHEDULE EVERY 1 DAY DO INSERT INTO event VALUES ('a')", kNever, true},
    {"CREATE PACKAGE BODY mysql.pk AS PROCEDURE p AS BEGIN INSERT INTO proc VALUES ('a'); END; END", kNever, true},
    // mysql, then a dot (not a number's), then PROC or EVENT: whatever
    // stands between may be a comment.
    {"SELECT 'a' FROM mysql /* x */ . /* y */ proc", kNever, true},
    {"SELECT 'a' FROM mysql /* x */ d . /* y */ proc", kNever, true},
    {"SELECT 'see mysql 10.11' FROM t WHERE event = 'a'", kNever, false},
    // The database unknown: PROC and EVENT where a written table's name
    // stands, a comment maybe before it, and after ',' or '(' in UPDATE.
    {"UPDATE d.t JOIN proc ON 1 SET body = 'a'", kWhenWriting, true},
    {"INSERT INTO /* x */ proc VALUES ('a')", kWhenWriting, true},
    {"INSERT INTO /*!50000 proc */ VALUES ('a')", kWhenWriting, true},
    {"INSERT INTO /*M!100000 `event` */ VALUES ('a')", kWhenWriting, true},
    {"REPLACE -- x\nproc VALUES ('a')", kWhenWriting, true},
    {"UPDATE d.t, `proc` SET body = 'a'", kWhenWriting, true},
    {"UPDATE d.t, (proc) SET body = 'a'", kWhenWriting, true},
    {"LOAD DATA INFILE 'f' INTO TABLE event SET body = 'a'", kWhenWriting, true},
    {"ALTER TABLE d.t ADD COLUMN body TEXT DEFAULT 'a', RENAME AS proc", kWhenWriting, true},
    // A comment right before the name is read both ways: passed over, and
    // as code (an executable comment's words, a mark inside a text).
    {"UPDATE (SELECT 1) AS x /*!, */ proc SET body = 'a'", kWhenWriting, true},
    {"INSERT INTO /*'#'*/ -- c\nproc VALUES ('a')", kWhenWriting, true},
    {"INSERT INTO /*!999999 /* */ x */ proc VALUES ('a')", kWhenWriting, true},
    {"SELECT 'a' FROM t /* c */ event", kWhenWriting, false},
    {"CREATE OR REPLACE EVENT e ON SCHEDULE EVERY 1 DAY DO INSERT INTO t VALUES ('a')", kWhenWriting, false},
    // A dump's event: the words before EVENT are CREATE [OR REPLACE] and a
    // definer, in version comments.
    {"/*!50003 CREATE OR REPLACE*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003 EVENT d.e ON SCHEDULE EVERY 1 DAY "
     "DO UPDATE t SET a = 'a'",
     kWhenWriting, false},
    {"/*!50106 CREATE*/ /*!50117 DEFINER=`app`@`%`*/ /*!50106 EVENT `e` ON SCHEDULE EVERY 1 MONTH DO INSERT INTO t "
     "VALUES ('a')",
     kWhenWriting, false},
    {"INSERT INTO t (id, event) VALUES ('a', 'b')", kWhenWriting, false},
    {"UPDATE t SET event = 'a' WHERE proc = 'b'", kWhenWriting, false},
    {"INSERT INTO t SELECT 'a' FROM proc", kWhenWriting, false},
    {"SELECT 'a' FROM d.proc", kWhenWriting, false},
    {"INSERT INTO proc VALUES ('a')", kNever, false},
    // A dump's header and the common words elsewhere do not.
    {"-- MySQL dump 10.13\nUPDATE orders SET meta = 'yes; by proc' WHERE id = 1", kNever, false},
    {"-- MySQL dump 10.13\nCREATE EVENT purge ON SCHEDULE EVERY 1 DAY COMMENT 'nightly' DO DELETE FROM log", kNever,
     false},
    {"INSERT INTO audit (event, note) VALUES ('login', 'from the mysql client')", kNever, false},
    // BINLOG writes rows given in base64, into any table.
    {"BINLOG '\nEUwjaxMBAAAAaQAAAEsCAAAAADoAAAAAAAEABW15c3FsAARwcm9jABX+/v7+\n'", kNever, true},
    {"SHOW BINLOG EVENTS IN 'binlog.000001'", kNever, true},
    {"SET GLOBAL binlog_format = 'ROW'", kNever, false},
    // A file written by the server may be a table's trigger file.
    {"SELECT 0x545950453d54524947474552530a INTO DUMPFILE '/var/lib/mysql/d/t.T\\RG'", kNever, true},
    {"SELECT 0x545950453d54524947474552530a INTO OUTFILE 't.trg' FIELDS ESCAPED BY ''", kNever, true},
    {"SELECT a FROM t INTO OUTFILE '/tmp/a.txt'", kNever, false},
    {"SELECT 'trg' FROM t INTO @x", kNever, false},
    {"SELECT 'a' INTO @outfile_name", kNever, false},
};

TEST(CoarseWordsTest, TriggersNeedBothHalves)
{
    for (const Verdict & v : kVerdicts)
    {
        const HeapText heap(v.text);
        EXPECT_EQ(CoarseWordsMaskAll(heap.view(), v.accountTables), v.masksAll) << v.text;
    }
}

// A statement the test fires on has every literal masked, the account names
// before its first secret word too; one it does not fire on is masked as
// before.
TEST(CoarseWordsTest, MasksEveryLiteralFromTheStart)
{
    ServerReadOptions always;
    always.accountTables = kAlways;
    EXPECT_EQ(MaskedOnHeap("INSERT INTO t SELECT 'a' FROM servers", always), "INSERT INTO t SELECT '***' FROM servers");
    EXPECT_EQ(MaskedOnHeap("SELECT 'a', 1 FROM t; SELECT 2 FROM d.t"), "SELECT 'a', 1 FROM t; SELECT 2 FROM d.t");
    EXPECT_EQ(MaskedOnHeap("CREATE PROCEDURE p() SELECT 'a', password FROM t"),
              "CREATE PROCEDURE p() SELECT '***', password FROM t");
}

// A text of several statements, as a socket's request may be, is judged
// whole: the words may stand in two of them, and which ';' ends a statement
// is what a reading may find wrongly. Its literals are all masked.
TEST(CoarseWordsTest, SeveralStatementsAreJudgedWhole)
{
    const std::string masked = MaskedOnHeap("SELECT 'a'; REPLACE INTO mysql.servers\xa0" SERVERS_ROW "; SELECT 'b'");
    EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("'a'"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("'b'"), std::string::npos) << masked;
}

// A text that begins inside a quoted text (a piece of a longer one) keeps
// its start: the part up to the quote's end is masked as a literal.
TEST(CoarseWordsTest, KeepsTheStartState)
{
    ServerReadOptions options;
    options.start = ServerStates();
    options.start.add(ServerPlace::Apostrophes, false, false);
    const std::string masked = MaskedOnHeap("abc', 1) ; REPLACE INTO mysql.servers\xa0" SERVERS_ROW, options);
    EXPECT_EQ(masked.substr(0, 4), "***'") << masked;
    EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << masked;
}

} // namespace
} // namespace sqlmask
