// One statement of each class of text that a server accepted and stored a
// password from, while an earlier masker showed it: each is read from plain
// SQL and must not show its secret (the marker "s3cr3t" or its hexadecimal
// form), while a part before its first secret word stays readable.

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::MaskedOnHeap;

// One row of the table below: a text that once leaked, a part of it that must survive masking, and
// the account-table setting it is read under.
struct LeakCase
{
    // Printed with each failing expectation, so a failure names its class rather than a table
    // position.
    const char * name;
    // Plain SQL holding the marker "s3cr3t"; after masking, no occurrence of the marker may remain
    // anywhere in the output.
    const char * text;
    // Searched for anywhere in the masked output, so it must sit before the first secret word. It
    // may include masked output itself: the LOAD DATA case expects its file name already shown as
    // '***'.
    const char * kept; // a part that stays visible
    // Defaults to Never, and only the last case, LOAD DATA into a bare `user` table, is read with
    // WhenWriting instead.
    UnqualifiedAccountTables accountTables = UnqualifiedAccountTables::Never;
};

// Cases are grouped by what reading them takes: quoting the server reads differently, lead bytes
// before a backslash, dynamic SQL and stored-program bodies, engine connection strings,
// credentials under other table or variable names, and secret words hidden by escapes,
// hexadecimal, bits or unusual bytes.
constexpr LeakCase kLeakCases[] = {
    // Quoting the server reads otherwise than a parser may.
    {"backslash before a closing backquote",
     "CREATE USER `a\\`@`%` IDENTIFIED BY 'pw1', `b`@`%` IDENTIFIED BY 's3cr3t'", "CREATE USER `a\\`@`%`"},
    {"# comment without a blank", "#don't forget\nCREATE USER app IDENTIFIED BY 's3cr3t';", "#don't forget\n"},
    {"DELIMITER script", "DELIMITER $$\nCREATE USER app IDENTIFIED BY 's3cr3t'$$", "DELIMITER $$\nCREATE USER app"},
    {"NO_BACKSLASH_ESCAPES", "CREATE USER 'CORP\\' IDENTIFIED BY 's3cr3t'", "CREATE USER '"},
    {"ANSI_QUOTES", "CREATE USER \"dom\\\"@'%' IDENTIFIED BY 's3cr3t'", "CREATE USER \""},
    {"MSSQL brackets", "CREATE USER [u']@'%' IDENTIFIED BY 's3cr3t'", "CREATE USER [u']"},
    {"*/ in a password of a MariaDB executable comment", "/*M!100100 CREATE USER app IDENTIFIED BY 'Xy*/s3cr3t' */",
     "/*M!100100 CREATE USER app"},
    {"*/ in a password of a versioned comment", "/*!99999 CREATE USER app IDENTIFIED BY 'Xy*/s3cr3t' */",
     "/*!99999 CREATE USER app"},
    // A backslash before a lead byte: the server takes the byte alone, and
    // the next backslash with the lead byte before it as one character.
    {"gbk", "CREATE USER a IDENTIFIED BY 'p\\\x95\\'x\x95\\' , b IDENTIFIED BY 's3cr3t'", "CREATE USER a"},
    {"big5", "CREATE USER a IDENTIFIED BY 'p\\\xA4\\'x\xA4\\' , b IDENTIFIED BY 's3cr3t'", "CREATE USER a"},
    {"sjis and cp932", "CREATE USER a IDENTIFIED BY 'p\\\x83\\'x\x83\\' , b IDENTIFIED BY 's3cr3t'", "CREATE USER a"},
    {"lead byte before a backquote", "CREATE USER `\x95`` IDENTIFIED BY 's3cr3t'", "CREATE USER `"},
    // Dynamic SQL.
    {"prepared in one mode", "PREPARE s FROM 'CREATE USER ''u\\'' IDENTIFIED BY ''s3cr3t'''", "PREPARE s FROM '"},
    {"PREPARE FROM", "PREPARE s FROM 'ALTER USER app IDENTIFIED BY ''s3cr3t'''", "PREPARE s FROM '"},
    {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''s3cr3t'''", "EXECUTE IMMEDIATE '"},
    {"CONCAT pieces", "EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENT', 'IFIED BY ''s3cr3t''')",
     "EXECUTE IMMEDIATE CONCAT('"},
    {"joined pieces", "SELECT 'ALTER USER u IDENT' 'IFIED BY ''s3cr3t''' INTO @q", "SELECT '"},
    {"procedure body declaring the password first",
     "CREATE PROCEDURE p() BEGIN DECLARE pw TEXT DEFAULT 's3cr3t'; "
     "EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(pw)); END",
     "CREATE PROCEDURE p() BEGIN DECLARE pw TEXT DEFAULT '"},
    {"event body",
     "CREATE DEFINER=`root`@`%` EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN SET @p = 's3cr3t'; "
     "PREPARE s FROM CONCAT('SET PASSWORD = ', QUOTE(@p)); END",
     "CREATE DEFINER=`root`@`%` EVENT e ON SCHEDULE EVERY "},
    {"labelled block",
     "outer: LOOP SET @pw = 's3cr3t'; EXECUTE IMMEDIATE CONCAT('SET PASSWORD = ', QUOTE(@pw)); END LOOP",
     "outer: LOOP SET @pw = '"},
    {"compound block", "BEGIN NOT ATOMIC DECLARE pw TEXT DEFAULT 's3cr3t'; EXECUTE IMMEDIATE pw; END",
     "BEGIN NOT ATOMIC DECLARE pw"},
    // Engine connection strings.
    {"Spider table",
     "CREATE TABLE t (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", user \"app\", password \"s3cr3t\"'",
     "ENGINE=SPIDER COMMENT='"},
    {"Spider partition",
     "CREATE TABLE t (a INT) ENGINE=SPIDER PARTITION BY KEY(a) (PARTITION p0 COMMENT = 'srv \"s\", user \"app\", "
     "password \"s3cr3t\"')",
     "(PARTITION p0 COMMENT = '"},
    {"CONNECT", "CREATE TABLE t ENGINE=CONNECT TABLE_TYPE=MYSQL OPTION_LIST='host=h,user=app,password=s3cr3t'",
     "OPTION_LIST='"},
    {"FEDERATED", "CREATE TABLE t (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:s3cr3t@h/app/t'", "COMMENT='"},
    // An account table under another name, and other credentials.
    {"view over global_priv", "INSERT INTO d.vgp VALUES ('%','u','{\"authentication_string\":\"*s3cr3t\"}')",
     "INSERT INTO d.vgp VALUES ('%','u','"},
    {"JSON_SET", "UPDATE d.vgp SET Priv = JSON_SET(Priv, '$.authentication_string', '*s3cr3t') WHERE User = 'u'",
     "JSON_SET(Priv, '"},
    {"EXECUTE USING", "EXECUTE s USING 'u', 's3cr3t'", "EXECUTE s USING '"},
    {"wsrep_sst_auth", "SET GLOBAL wsrep_sst_auth='sst:s3cr3t'", "SET GLOBAL wsrep_sst_auth='"},
    {"slave_master_info", "INSERT INTO mysql.slave_master_info VALUES (1,'h','repl','s3cr3t',3306)",
     "INSERT INTO mysql.slave_master_info VALUES ("},
    // Words hidden from a plain search.
    {"secret word spelled with an escape", "SELECT 'PASS\\WORD', 's3cr3t'", "SELECT '"},
    {"secret word in hexadecimal", "SELECT X'50415353574F5244', 's3cr3t'", "SELECT X'"},
    {"secret word in a hexadecimal number", "SELECT 0x70617373776f7264, 's3cr3t'", "SELECT "},
    {"secret word in bits", "SELECT b'0101000001000001010100110101001101010111010011110101001001000100', 's3cr3t'",
     "SELECT b'"},
    {"a byte above 0x7F for a letter of PASSWORD", "SELECT P\xC1SSWORD('s3cr3t')", "SELECT P\xC1SSWORD("},
    {"'--' and DEL open a comment", "CREATE USER u --\x7F it's mine\n IDENTIFIED BY 's3cr3t'",
     "CREATE USER u --\x7F it's mine\n IDENTIFIED BY '"},
    {"secret word in a name beginning with a digit", "SELECT 1password('s3cr3t')", "SELECT 1password("},
    {"AUTHENTICATION_STRING outside an account table", "SELECT authentication_string, 's3cr3t' FROM t",
     "SELECT authentication_string, '"},
    {"annotated LOAD DATA into user",
     "LOAD DATA INFILE 'f' INTO TABLE user FIELDS TERMINATED BY ',' SET User = 's3cr3t'",
     "LOAD DATA INFILE '***' INTO TABLE user", UnqualifiedAccountTables::WhenWriting},
};

// Runs every class through one masking call and checks both directions, so masking too little and
// masking everything both fail.
TEST(LeakClasses, EveryClassIsMasked)
{
    // EXPECT rather than ASSERT, so one class that leaks does not stop the remaining classes from
    // being checked.
    for (const LeakCase & c : kLeakCases)
    {
        // The designated initializer sets only accountTables, so all other read options keep their
        // defaults for every case.
        const std::string masked = MaskedOnHeap(c.text, {.accountTables = c.accountTables});
        // On failure, prints the case name and the whole masked text, so the spot where the marker
        // survived can be seen directly.
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.name << ": " << masked;
        // Guards against over-masking: an output with the whole text replaced would pass the check
        // above but fail here. For the "DELIMITER script" case, "DELIMITER $$\nCREATE USER app"
        // must still appear unchanged.
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.name << ": " << masked;
    }
}

} // namespace
} // namespace sqlmask
