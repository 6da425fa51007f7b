// Masking of printed statements: each statement read as the server reads it,
// every literal after a secret word masked, connection strings, SET PASSWORD
// as the server writes it, and the sql_mode of a query event's status block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace sqlmask
{
namespace
{

// Masks a copy of `text` in a heap buffer of its exact size, so that a read
// past its end is seen by the address sanitizer.
std::string maskOnHeap(const std::string & text,
                       UnqualifiedAccountTables accountTables = UnqualifiedAccountTables::Never)
{
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    return MaskAsServer(std::string_view(buffer.get(), text.size()), {.accountTables = accountTables});
}

struct LeakCase
{
    const char * name;
    std::string text;
    const char * kept; // a part that stays visible
};

// One statement of each class that the earlier masker printed with its secret
// (the marker "s3cr3t"); the server accepts each and writes it to its binlog.
TEST(SecretMaskTest, EveryLeakClassIsMasked)
{
    const LeakCase cases[] = {
        {"comment between BY and the value", "CREATE USER u IDENTIFIED BY /* note */ 's3cr3t'",
         "CREATE USER u IDENTIFIED BY /* note */ '"},
        {"line comment before the value", "CREATE USER u IDENTIFIED BY -- note\n's3cr3t'",
         "CREATE USER u IDENTIFIED BY -- note\n'"},
        {"value in a versioned comment", "CREATE USER u IDENTIFIED BY /*!100000 's3cr3t' */",
         "CREATE USER u IDENTIFIED BY /*!100000 '"},
        {"comma in a comment", "CREATE USER u IDENTIFIED /*,*/ BY 's3cr3t'", "CREATE USER u IDENTIFIED"},
        {"comment inside PASSWORD()", "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD(/* c */ 's3cr3t')",
         "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD("},
        {"quote in a comment", "CREATE USER u /* it's */ IDENTIFIED BY 's3cr3t'",
         "CREATE USER u /* it's */ IDENTIFIED BY '"},
        {"procedure body", "CREATE PROCEDURE p() ALTER USER u IDENTIFIED BY /* x */ 's3cr3t'",
         "CREATE PROCEDURE p() ALTER USER u"},
        {"event body", "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SET PASSWORD FOR u = PASSWORD(/**/'s3cr3t')",
         "CREATE EVENT e ON SCHEDULE EVERY *** DAY DO SET PASSWORD"},
        {"NO_BACKSLASH_ESCAPES", "CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 's3cr3t'",
         "CREATE USER u IDENTIFIED BY '"},
        {"ANSI_QUOTES", "CREATE USER \"u\\\"@'%' IDENTIFIED BY 's3cr3t'", "CREATE USER \""},
        {"server's SET PASSWORD with a quote in the name", "SET PASSWORD FOR 'u'x'@'%'='*s3cr3t6CAB50F61B8FC97543'",
         "SET PASSWORD FOR '"},
        {"connection string", "CREATE TABLE t (a INT) CONNECTION='mysql://u:s3cr3t@h/db/t'",
         "CREATE TABLE t (a INT) CONNECTION='mysql://u:"},
        {"connection string in ALTER TABLE", "ALTER TABLE t CONNECTION 'mysql://u:s3cr3t@h/db/t'", "@h/db/t'"},
        {"expression", "SELECT PASSWORD(CONCAT('s3cr3t', 'x'))", "SELECT PASSWORD(CONCAT("},
        {"IF()", "ALTER USER u IDENTIFIED BY PASSWORD IF(1, 's3cr3t', 'x')", "ALTER USER u"},
        {"function holding PASSWORD", "SELECT VALIDATE_PASSWORD_STRENGTH('s3cr3t')",
         "SELECT VALIDATE_PASSWORD_STRENGTH("},
        {"keyword as a quoted name", "SELECT `PASSWORD`('s3cr3t')", "SELECT `PASSWORD`("},
        {"account table", "UPDATE mysql.global_priv SET Priv = '{\"authentication_string\":\"s3cr3t\"}'",
         "UPDATE mysql.global_priv SET Priv = '"},
        {"servers table", "INSERT INTO `mysql`.`servers` VALUES ('s', 'h', 'd', 'u', 's3cr3t', 0, '', 'mysql', '')",
         "INSERT INTO `mysql`.`servers` VALUES ('"},
        {"hexadecimal value", "CREATE USER u IDENTIFIED BY PASSWORD X'73336372337400'", "X'"},
        {"old-style hexadecimal", "SET @x = 1, PASSWORD = 0x73336372337400", "SET @x = 1, PASSWORD ="},
    };
    for (const LeakCase & c : cases)
    {
        const std::string masked = maskOnHeap(c.text);
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.name << ": " << masked;
        EXPECT_EQ(masked.find("733363723374"), std::string::npos) << c.name << ": " << masked;
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.name << ": " << masked;
    }
}

struct MaskCase
{
    std::string in;
    std::string out;
};

void expectMasks(const std::vector<MaskCase> & cases)
{
    for (const MaskCase & c : cases)
        EXPECT_EQ(maskOnHeap(c.in), c.out) << c.in;
}

// Account statements as the server writes them: the secret is masked, the
// account name before the secret word stays.
TEST(SecretMaskTest, AccountStatementsAsTheServerLogsThem)
{
    expectMasks({
        {"CREATE USER 'u1'@'%' IDENTIFIED BY 'secret1'", "CREATE USER 'u1'@'%' IDENTIFIED BY '***'"},
        {"CREATE OR REPLACE USER u2@localhost IDENTIFIED BY PASSWORD '*14E65567ABDB5135D0CFD9A70B3032C179A49EE7'",
         "CREATE OR REPLACE USER u2@localhost IDENTIFIED BY PASSWORD '***'"},
        {"CREATE USER IF NOT EXISTS 'u3'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('secret3')",
         "CREATE USER IF NOT EXISTS 'u3'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"ALTER USER 'u1'@'%' IDENTIFIED VIA ed25519 USING 'ZIgUREUg5PVgQ6LskhXmO+eZLS0nC8be6HPjYWR4YJY'",
         "ALTER USER 'u1'@'%' IDENTIFIED VIA ed25519 USING '***'"},
        {"ALTER USER CURRENT_USER() IDENTIFIED BY 'self2'", "ALTER USER CURRENT_USER() IDENTIFIED BY '***'"},
        {"GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED BY 'secret10'",
         "GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED BY '***'"},
        {"GRANT r1 TO u1", "GRANT r1 TO u1"},
        {"CREATE USER `bq`@`%` IDENTIFIED BY 'x9'", "CREATE USER `bq`@`%` IDENTIFIED BY '***'"},
        {"create user u identified by \"pw\"", "create user u identified by \"***\""},
        {"CREATE USER 'p=q'@'%' IDENTIFIED BY 'x3'", "CREATE USER 'p=q'@'%' IDENTIFIED BY '***'"},
        // After the secret word every literal goes, account names and numbers too.
        {"CREATE USER 'a1'@'%' IDENTIFIED BY 'x1', 'a2'@'%' IDENTIFIED BY 'x2'",
         "CREATE USER 'a1'@'%' IDENTIFIED BY '***', '***'@'***' IDENTIFIED BY '***'"},
        {"ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL 5 DAY", "ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL *** DAY"},
        {"SET PASSWORD FOR 'u1'@'%'='*9C553DD353A64767323549A0CA7C36C695883AB5'", "SET PASSWORD FOR '***'@'***'='***'"},
        {"SET PASSWORD FOR 'sp'@'localhost'=''", "SET PASSWORD FOR '***'@'***'='***'"},
        {"CREATE USER u IDENTIFIED BY 'it\\'s'",
         "CREATE USER u IDENTIFIED BY '***'***"}, // without escapes: 's' opens a text
        {"CREATE USER u IDENTIFIED BY 'p''w'", "CREATE USER u IDENTIFIED BY '***'"},
        {"CREATE USER u IDENTIFIED BY 'unterminated", "CREATE USER u IDENTIFIED BY '***"},
        {"CREATE USER u IDENTIFIED BY _utf8mb4'x' COLLATE utf8mb4_bin",
         "CREATE USER u IDENTIFIED BY _utf8mb4'***' COLLATE utf8mb4_bin"},
        {"CREATE USER u IDENTIFIED BY N'x'", "CREATE USER u IDENTIFIED BY N'***'"},
        {"SELECT PASSWORD(1.5e+3), b'0101', 0b11", "SELECT PASSWORD(***+***), b'***', ***"},
        // Nothing secret: unchanged.
        {"INSERT INTO t (name, pass) VALUES ('a', 'b')", "INSERT INTO t (name, pass) VALUES ('a', 'b')"},
        {"CREATE TABLE t (id INT, note TEXT DEFAULT 'n')", "CREATE TABLE t (id INT, note TEXT DEFAULT 'n')"},
        // A text that holds a secret word is one.
        {"SELECT 'password' FROM t", "SELECT '***' FROM t"},
        {"UPDATE t SET user_name = 'x' WHERE db.user = 1", "UPDATE t SET user_name = 'x' WHERE db.user = 1"},
        {"", ""},
    });
}

// A connection string keeps its scheme, user and host only where the
// password's place is certain; otherwise it is masked whole.
TEST(SecretMaskTest, ConnectionStrings)
{
    const std::string t = "CREATE TABLE t (a INT DEFAULT 5) COMMENT 'c' CONNECTION";
    expectMasks({
        {t + "='mysql://u:pw@h/db/t'", t + "='mysql://u:***@h/db/t'"},
        {t + " = \"mysql://u:pw@h:3306/db/t\"", t + " = \"mysql://u:***@h:3306/db/t\""},
        {t + "='mysql://u:p@ss@h/db/t'", t + "='mysql://u:***@h/db/t'"},
        {t + "='mysql://u:@h/db/t'", t + "='mysql://u:***@h/db/t'"},
        {t + "='mysql://u@h/db/t'", t + "='mysql://u@h/db/t'"},
        {t + "='mysql://h/db/t'", t + "='mysql://h/db/t'"},
        {t + "='mysql://u:pw@h'", t + "='mysql://u:***@h'"},
        {t + "='srv/t'", t + "='***'"},
        {t + "='u:pw@h/d/t?x=y://z'", t + "='***'"},
        {t + "='mysql://h/d:pw@x/t'", t + "='***'"},
        {t + "='mysql://u\\x3apw@h/d/t'", t + "='***'"},
        {t + "='mysql://u:p''w@h/d/t'", t + "='***'"},
        {t + "='mysql://u%3Apw@h/d/t'", t + "='***'"},
        // Texts the server joins are masked whole, with what is between them.
        {t + "='mysql://u:pw' '@h/d/t'", t + "='***'"},
        {t + "='mysql://u:pw' /* joined */ '@h/d/t'", t + "='***'"},
        {t + "=_utf8mb4'mysql://u:pw@h/db/t'", t + "=_utf8mb4'***'"},
        {t + "='mysql://u:pw@h/db/t'_utf8mb4'x'", t + "='***'"},
        {t + "=X'6D7973716C'", t + "=X'***'"},
        {t + "=CONCAT('mysql://u:', 'pw@h/d/t')", t + "=CONCAT('***', '***')"},
        {t + "='mysql://u:pw@h/db/t' ENGINE=InnoDB", t + "='mysql://u:***@h/db/t' ENGINE=InnoDB"},
        {"ALTER TABLE t CONNECTION='mysql://u:pw@h/d/t', COMMENT='c'",
         "ALTER TABLE t CONNECTION='mysql://u:***@h/d/t', COMMENT='***'"},
    });
    // A backslash leaves the password's place in doubt: masked whole. In
    // double quotes it is a name under ANSI_QUOTES, which the server refuses
    // there, and a text otherwise.
    expectMasks({{t + "='mysql://u:p\\w@h/d/t'", t + "='***'"},
                 {t + "=\"mysql://u:pw@h/d/t\"", t + "=\"mysql://u:***@h/d/t\""}});
}

// The same text read under each sql_mode: the union is masked.
TEST(SecretMaskTest, EverySqlModeIsRead)
{
    EXPECT_EQ(maskOnHeap("CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 'pw'"),
              "CREATE USER u IDENTIFIED BY '***'***'***");
    EXPECT_EQ(
        maskOnHeap("SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR CREATE USER u IDENTIFIED BY 'x\\'pw'").find("pw"),
        std::string::npos);
    EXPECT_EQ(maskOnHeap("CREATE USER \"u\\\"@'%' IDENTIFIED BY 'pw'"), "CREATE USER \"***");
}

// Comments: skipped, executable, versioned, nested, left open; bodies are
// also read as SQL.
TEST(SecretMaskTest, CommentsOfEveryKind)
{
    const std::vector<std::string> texts = {

        "CREATE USER u /*!99999 a /* b */ c 'x */ IDENTIFIED BY 'pw'",
        "CREATE USER u /*M!100000 IDENTIFIED BY 'pw' */",
        "CREATE USER u /*!IDENTIFIED BY*/ 'pw'",
        "CREATE USER u # it's\n IDENTIFIED BY 'pw'",
        "CREATE USER u --\tit's\n IDENTIFIED BY 'pw'",
        std::string("CREATE USER u -- it's\0 IDENTIFIED BY 'pw'", 41),

        "CREATE USER u /*!50000 /*! IDENTIFIED */ BY 'pw' */",
        "CREATE USER u IDENTIFIED BY /*!*/'pw'",
        "CREATE USER u /*/ 'x */ IDENTIFIED BY 'pw' -- '",
        "CREATE USER u IDENTIFIED BY 'pw' /*",
        "CREATE USER u --\xA0it's\n IDENTIFIED BY 'pw'", // a blank of some character set, or not
    };
    for (const std::string & text : texts)
    {
        const std::string masked = maskOnHeap(text);
        EXPECT_EQ(masked.find("pw"), std::string::npos) << text << " -> " << masked;
        EXPECT_TRUE(masked.starts_with("CREATE USER u")) << masked;
    }
    // A comment's body is no code, and comments do not nest: the server
    // reads no text in them.
    for (const std::string text :
         {"CREATE USER u IDENTIFIED BY /* /* 'x' */ 'pw'", "CREATE USER u IDENTIFIED BY /* 'x' */"})
        EXPECT_NE(maskOnHeap(text).find("/* 'x' */"), std::string::npos) << text;
    // The text "--x" is no comment: two minus signs.
    EXPECT_EQ(maskOnHeap("SELECT 1 --1, PASSWORD('x')"), "SELECT 1 --1, PASSWORD('***')");
}

// A statement that sets sql_mode changes how the server reads the ones after
// it, whatever an earlier statement's quoting chose.
TEST(SecretMaskTest, SqlModeSetWithinTheText)
{
    const std::string texts[] = {
        "SET `password` FOR u = 'a\\'Mk1178Z' ; SET sql_mode = 'NO_BACKSLASH_ESCAPES'; "
        "SET PASSWORD FOR 'dom\\' = 'Mk1179Z'",
        "SELECT \"a\\\"';\" ; /*!40101 SET SQL_MODE='NO_BACKSLASH_ESCAPES' */; "
        "ALTER USER 'x\\'@'%' IDENTIFIED BY 'Mk4160Z'",
        "CREATE USER a IDENTIFIED BY 'p\\\x95\\'x\x95\\' , b IDENTIFIED BY 'Mk5498Z'; "
        "/*!40101 SET SQL_MODE='NO_BACKSLASH_ESCAPES' */; SET PASSWORD FOR 'dom\\' = 'Mk5499Z';",
        "SELECT 'a\\'';' ; SET @@session.sql_mode = 'ANSI_QUOTES'; CREATE USER \"u\\\" IDENTIFIED BY 'Mk1Z'",
    };
    for (const std::string & text : texts)
    {
        const std::string masked = maskOnHeap(text);
        EXPECT_EQ(masked.find("Mk"), std::string::npos) << text << " -> " << masked;
    }
    // The quoting before it stays chosen: texts without a secret word print
    // as they came.
    const std::string plain = "SET sql_mode = ''; SELECT 'a\\', 'b'; SELECT \"c\", 'd'";
    EXPECT_EQ(maskOnHeap(plain), plain);
}

// A byte above 0x7F may start a two-byte character whose second byte is a
// backslash (GBK, Big5, Shift-JIS): both readings are masked.
TEST(SecretMaskTest, MultiByteCharacterSets)
{
    const std::string gbk = "CREATE USER u IDENTIFIED BY '\xBF\\', v IDENTIFIED BY 'pw'";
    EXPECT_EQ(maskOnHeap(gbk).find("pw"), std::string::npos);
    const std::string name = "CREATE USER `\x81`` IDENTIFIED BY 'pw'";
    EXPECT_EQ(maskOnHeap(name).find("pw"), std::string::npos);
    /// 81 5C is one character, then \' an escaped quote: the text goes on.
    const std::string escaped = "CREATE USER u IDENTIFIED BY '\x81\\\\'pw'";
    EXPECT_EQ(maskOnHeap(escaped).find("pw"), std::string::npos);
    // A letter with an accent may stand for a plain one in a function's name.
    EXPECT_EQ(maskOnHeap("SELECT OLD_PA\xC3\x9FSWORD('pw')").find("pw"), std::string::npos);
}

// Account tables named without their database: secret where the default
// database is mysql, and in annotate-rows events (no default database known).
TEST(SecretMaskTest, AccountTablesWithoutTheirDatabase)
{
    // (No word mysql in it: with one, any reading masks every literal.)
    const std::string insert = "INSERT INTO servers VALUES ('s', 'h', 'd', 'u', 'pw', 0, '', 'x', '')";
    using enum UnqualifiedAccountTables;
    EXPECT_EQ(maskOnHeap(insert, Never), insert);
    EXPECT_EQ(maskOnHeap(insert, Always),
              "INSERT INTO servers VALUES ('***', '***', '***', '***', '***', ***, '***', '***', '***')");
    // Another database's table is none, but where the default database is
    // mysql, a text holding an account table's name has every literal masked.
    EXPECT_EQ(maskOnHeap("INSERT INTO shop.servers VALUES ('x')", WhenWriting),
              "INSERT INTO shop.servers VALUES ('x')");
    EXPECT_EQ(maskOnHeap("INSERT INTO shop.servers VALUES ('x')", Always), "INSERT INTO shop.servers VALUES ('***')");
    EXPECT_EQ(maskOnHeap(insert, WhenWriting).find("pw"), std::string::npos);
    EXPECT_EQ(maskOnHeap("UPDATE user SET x = 'pw'", WhenWriting), "UPDATE user SET x = '***'");
    EXPECT_EQ(maskOnHeap("DELETE FROM global_priv WHERE User = 'u'", WhenWriting),
              "DELETE FROM global_priv WHERE User = '***'");
    EXPECT_EQ(maskOnHeap("INSERT INTO t SELECT 'x' FROM shop.user", WhenWriting),
              "INSERT INTO t SELECT 'x' FROM shop.user");
    // Names in double quotes (ANSI_QUOTES), or texts otherwise: the statement
    // names an account table, so its literals are masked from its start.
    EXPECT_EQ(maskOnHeap("UPDATE \"mysql\".\"user\" SET x = 'pw'"), "UPDATE \"***\".\"***\" SET x = '***'");
    EXPECT_TRUE(IsAccountTableName("global_priv"));
    EXPECT_TRUE(IsAccountTableName("User"));
    EXPECT_FALSE(IsAccountTableName("db"));
}

// The database mysql in any letter case; a database merely named like it is
// another. The whole statement that names an account table is masked.
TEST(SecretMaskTest, AccountTablesOfDatabaseMysqlInAnyLetterCase)
{
    expectMasks({
        {"SELECT 'a' FROM MySQL.user", "SELECT '***' FROM MySQL.user"},
        {"INSERT INTO `MYSQL`.servers VALUES ('s', 1)", "INSERT INTO `MYSQL`.servers VALUES ('***', ***)"},
        {"SELECT 'a' FROM mysqlx.user", "SELECT 'a' FROM mysqlx.user"},
        {"SELECT 'a' FROM `my sql`.user", "SELECT 'a' FROM `my sql`.user"},
        {"SELECT 'b' FROM x.mysql", "SELECT 'b' FROM x.mysql"},
    });
}

// A query event's statement is one statement: no ';' in it ends what its
// secret word masks.
TEST(SecretMaskTest, QueryEventsAreOneStatement)
{
    const std::string text = "SET @a = PASSWORD('x'); SET @b = 'pw'";
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    const std::string_view view(buffer.get(), text.size());
    EXPECT_EQ(MaskAsServer(view, {.oneStatement = true}), "SET @a = PASSWORD('***'); SET @b = '***'");
    EXPECT_EQ(MaskAsServer(view), "SET @a = PASSWORD('***'); SET @b = 'pw'");
}

// Many comments do not multiply the work: readings that meet are read once.
TEST(SecretMaskTest, ManyCommentsStayReadable)
{
    std::string text = "CREATE USER u IDENTIFIED BY ";
    for (int i = 0; i < 5000; ++i)
        text += "/* it's */ /*!50000 'a' */ -- x\n";
    text += "'pw'";
    const std::string masked = maskOnHeap(text);
    EXPECT_EQ(masked.find("pw"), std::string::npos);
    // A comment's body is no code: its apostrophe opens no text.
    EXPECT_TRUE(masked.starts_with("CREATE USER u IDENTIFIED BY /* it's */ /*!50000 '***' */ -- x\n/* it's */"))
        << masked.substr(0, 80);
}

// Texts built to make the readings diverge at every comment: the work stays
// in proportion to the text, and where it would not, all of it is masked.
TEST(SecretMaskTest, HostileCommentsStayBounded)
{
    for (const std::string unit : {"/*'*/", "/* /*! '", "--\xA0'\n", "/*!'*/'/*\"*/\"`/*`*/", "\xBF\\'/*"})
    {
        std::string text = "CREATE USER u IDENTIFIED BY 'pw' ";
        while (text.size() < (256u << 10))
            text += unit;
        const std::string masked = maskOnHeap(text);
        EXPECT_EQ(masked.find("pw"), std::string::npos) << unit;
    }
}

} // namespace
} // namespace sqlmask
