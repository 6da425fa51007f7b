// Masking of printed statements: each statement read as the server reads it,
// every literal after a secret word masked, connection strings, SET PASSWORD
// as the server writes it, and the sql_mode of a query event's status block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dump/query_status.h"
#include "dump/secret_mask.h"

namespace dump
{
namespace
{

constexpr std::uint64_t kDefaultMode = 0x5622000; // STRICT_TRANS_TABLES and the server's other defaults
constexpr std::uint64_t kNoBackslash = kSqlModeNoBackslashEscapes;
constexpr std::uint64_t kAnsi = kSqlModeAnsiQuotes;

// Masks a copy of `text` in a heap buffer of its exact size, so that a read
// past its end is seen by the address sanitizer.
std::string maskOnHeap(const std::string & text, const MaskSettings & settings)
{
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    return MaskStatement(std::string_view(buffer.get(), text.size()), settings);
}

MaskSettings inMode(std::optional<std::uint64_t> mode)
{
    return {.sqlMode = mode, .accountTables = UnqualifiedAccountTables::Never};
}

struct LeakCase
{
    const char * name;
    std::string text;
    std::optional<std::uint64_t> mode;
    const char * kept; // a part that stays visible
};

// One statement of each class that the earlier masker printed with its secret
// (the marker "s3cr3t"); the server accepts each and writes it to its binlog.
TEST(SecretMaskTest, EveryLeakClassIsMasked)
{
    const LeakCase cases[] = {
        {"comment between BY and the value", "CREATE USER u IDENTIFIED BY /* note */ 's3cr3t'", kDefaultMode,
         "CREATE USER u IDENTIFIED BY /* note */ '"},
        {"line comment before the value", "CREATE USER u IDENTIFIED BY -- note\n's3cr3t'", kDefaultMode,
         "CREATE USER u IDENTIFIED BY -- note\n'"},
        {"value in a versioned comment", "CREATE USER u IDENTIFIED BY /*!100000 's3cr3t' */", kDefaultMode,
         "CREATE USER u IDENTIFIED BY /*!100000 '"},
        {"comma in a comment", "CREATE USER u IDENTIFIED /*,*/ BY 's3cr3t'", kDefaultMode, "CREATE USER u IDENTIFIED"},
        {"comment inside PASSWORD()", "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD(/* c */ 's3cr3t')",
         kDefaultMode, "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD("},
        {"quote in a comment", "CREATE USER u /* it's */ IDENTIFIED BY 's3cr3t'", kDefaultMode,
         "CREATE USER u /* it's */ IDENTIFIED BY '"},
        {"procedure body", "CREATE PROCEDURE p() ALTER USER u IDENTIFIED BY /* x */ 's3cr3t'", kDefaultMode,
         "CREATE PROCEDURE p() ALTER USER u"},
        {"event body", "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SET PASSWORD FOR u = PASSWORD(/**/'s3cr3t')",
         kDefaultMode, "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SET PASSWORD"},
        {"NO_BACKSLASH_ESCAPES", "CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 's3cr3t'", kNoBackslash,
         "CREATE USER u IDENTIFIED BY '"},
        {"ANSI_QUOTES", "CREATE USER \"u\\\"@'%' IDENTIFIED BY 's3cr3t'", kAnsi, "CREATE USER \""},
        {"server's SET PASSWORD with a quote in the name", "SET PASSWORD FOR 'u'x'@'%'='*s3cr3t6CAB50F61B8FC97543'",
         kDefaultMode, "SET PASSWORD FOR '"},
        {"connection string", "CREATE TABLE t (a INT) CONNECTION='mysql://u:s3cr3t@h/db/t'", kDefaultMode,
         "CREATE TABLE t (a INT) CONNECTION='mysql://u:"},
        {"connection string in ALTER TABLE", "ALTER TABLE t CONNECTION 'mysql://u:s3cr3t@h/db/t'", kDefaultMode,
         "@h/db/t'"},
        {"expression", "SELECT PASSWORD(CONCAT('s3cr3t', 'x'))", kDefaultMode, "SELECT PASSWORD(CONCAT("},
        {"IF()", "ALTER USER u IDENTIFIED BY PASSWORD IF(1, 's3cr3t', 'x')", kDefaultMode, "ALTER USER u"},
        {"function holding PASSWORD", "SELECT VALIDATE_PASSWORD_STRENGTH('s3cr3t')", kDefaultMode,
         "SELECT VALIDATE_PASSWORD_STRENGTH("},
        {"keyword as a quoted name", "SELECT `PASSWORD`('s3cr3t')", kDefaultMode, "SELECT `PASSWORD`("},
        {"account table", "UPDATE mysql.global_priv SET Priv = '{\"authentication_string\":\"s3cr3t\"}'", kDefaultMode,
         "UPDATE mysql.global_priv SET Priv = '"},
        {"servers table", "INSERT INTO `mysql`.`servers` VALUES ('s', 'h', 'd', 'u', 's3cr3t', 0, '', 'mysql', '')",
         kDefaultMode, "INSERT INTO `mysql`.`servers` VALUES ('"},
        {"hexadecimal value", "CREATE USER u IDENTIFIED BY PASSWORD X'73336372337400'", kDefaultMode, "X'"},
        {"old-style hexadecimal", "SET @x = 1, PASSWORD = 0x73336372337400", kDefaultMode, "SET @x = 1, PASSWORD ="},
    };
    for (const LeakCase & c : cases)
    {
        for (std::optional<std::uint64_t> mode : {c.mode, std::optional<std::uint64_t>()})
        {
            const std::string masked = maskOnHeap(c.text, inMode(mode));
            EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.name << ": " << masked;
            EXPECT_EQ(masked.find("733363723374"), std::string::npos) << c.name << ": " << masked;
            EXPECT_NE(masked.find(c.kept), std::string::npos) << c.name << ": " << masked;
        }
    }
}

struct MaskCase
{
    std::string in;
    std::string out;
};

void expectMasks(const std::vector<MaskCase> & cases, const MaskSettings & settings)
{
    for (const MaskCase & c : cases)
        EXPECT_EQ(maskOnHeap(c.in, settings), c.out) << c.in;
}

// Account statements as the server writes them: the secret is masked, the
// account name before the secret word stays.
TEST(SecretMaskTest, AccountStatementsAsTheServerLogsThem)
{
    expectMasks(
        {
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
            {"ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL 5 DAY",
             "ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL *** DAY"},
            {"SET PASSWORD FOR 'u1'@'%'='*9C553DD353A64767323549A0CA7C36C695883AB5'",
             "SET PASSWORD FOR '***'@'***'='***'"},
            {"SET PASSWORD FOR 'sp'@'localhost'=''", "SET PASSWORD FOR '***'@'***'='***'"},
            {"CREATE USER u IDENTIFIED BY 'it\\'s'", "CREATE USER u IDENTIFIED BY '***'"},
            {"CREATE USER u IDENTIFIED BY 'p''w'", "CREATE USER u IDENTIFIED BY '***'"},
            {"CREATE USER u IDENTIFIED BY 'unterminated", "CREATE USER u IDENTIFIED BY '***"},
            {"CREATE USER u IDENTIFIED BY _utf8mb4'x' COLLATE utf8mb4_bin",
             "CREATE USER u IDENTIFIED BY _utf8mb4'***' COLLATE utf8mb4_bin"},
            {"CREATE USER u IDENTIFIED BY N'x'", "CREATE USER u IDENTIFIED BY N'***'"},
            {"SELECT PASSWORD(1.5e+3), b'0101', 0b11", "SELECT PASSWORD(***+***), b'***', ***"},
            // Nothing secret: unchanged.
            {"INSERT INTO t (name, pass) VALUES ('a', 'b')", "INSERT INTO t (name, pass) VALUES ('a', 'b')"},
            {"CREATE TABLE t (id INT, note TEXT DEFAULT 'n')", "CREATE TABLE t (id INT, note TEXT DEFAULT 'n')"},
            {"SELECT 'password' FROM t", "SELECT 'password' FROM t"},
            {"UPDATE t SET user_name = 'x' WHERE db.user = 1", "UPDATE t SET user_name = 'x' WHERE db.user = 1"},
            {"", ""},
        },
        inMode(kDefaultMode));
}

// A connection string keeps its scheme, user and host only where the
// password's place is certain; otherwise it is masked whole.
TEST(SecretMaskTest, ConnectionStrings)
{
    const std::string t = "CREATE TABLE t (a INT DEFAULT 5) COMMENT 'c' CONNECTION";
    expectMasks(
        {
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
            {t + "='mysql://u:pw' '@h/d/t'", t + "='***' '***'"},
            {t + "='mysql://u:pw' /* joined */ '@h/d/t'", t + "='***' /* joined */ '***'"},
            {t + "=_utf8mb4'mysql://u:pw@h/db/t'", t + "=_utf8mb4'***'"},
            {t + "='mysql://u:pw@h/db/t'_utf8mb4'x'", t + "='***'_utf8mb4'***'"},
            {t + "=X'6D7973716C'", t + "=X'***'"},
            {t + "=CONCAT('mysql://u:', 'pw@h/d/t')", t + "=CONCAT('***', '***')"},
            {t + "='mysql://u:pw@h/db/t' ENGINE=InnoDB", t + "='mysql://u:***@h/db/t' ENGINE=InnoDB"},
            {"ALTER TABLE t CONNECTION='mysql://u:pw@h/d/t', COMMENT='c'",
             "ALTER TABLE t CONNECTION='mysql://u:***@h/d/t', COMMENT='***'"},
        },
        inMode(kDefaultMode));
    // With backslashes plain, a backslash is part of the value.
    expectMasks({{t + "='mysql://u:p\\w@h/d/t'", t + "='mysql://u:***@h/d/t'"}}, inMode(kNoBackslash));
    // Under ANSI_QUOTES a double-quoted text is a name, not a string.
    expectMasks({{t + "=\"mysql://u:pw@h/d/t\"", t + "=\"***\""}}, inMode(kAnsi));
}

// The same text read under each sql_mode, and with the mode unknown (every
// reading, the union masked).
TEST(SecretMaskTest, SqlModeDecidesQuotes)
{
    const std::string escaped = "CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 'pw'";
    // (The server refuses this text in its default mode.)
    EXPECT_EQ(maskOnHeap(escaped, inMode(kDefaultMode)), "CREATE USER u IDENTIFIED BY '***'pw'***");
    EXPECT_EQ(maskOnHeap(escaped, inMode(kNoBackslash)), "CREATE USER u IDENTIFIED BY '***', v IDENTIFIED BY '***'");
    EXPECT_EQ(maskOnHeap(escaped, inMode(std::nullopt)), "CREATE USER u IDENTIFIED BY '***'***'***");

    // SET STATEMENT sql_mode: the server reads the text in the session's mode
    // and writes the statement's mode into the event.
    EXPECT_EQ(maskOnHeap("SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR CREATE USER u IDENTIFIED BY 'x\\'pw'",
                         inMode(kNoBackslash))
                  .find("pw"),
              std::string::npos);
    EXPECT_EQ(maskOnHeap("SET STATEMENT SQL_MODE='' FOR CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 'pw'",
                         inMode(kDefaultMode))
                  .find("pw"),
              std::string::npos);

    const std::string ansi = "CREATE USER \"u\\\"@'%' IDENTIFIED BY 'pw'";
    EXPECT_EQ(maskOnHeap(ansi, inMode(kAnsi)), "CREATE USER \"u\\\"@'%' IDENTIFIED BY '***'");
    EXPECT_EQ(maskOnHeap(ansi, inMode(std::nullopt)).find("pw"), std::string::npos);
    // Read as a string, the double-quoted text runs to the end.
    EXPECT_EQ(maskOnHeap(ansi, inMode(kDefaultMode)), "CREATE USER \"***");
}

// Comments: skipped, executable, versioned, nested, left open; bodies are
// also read as SQL.
TEST(SecretMaskTest, CommentsOfEveryKind)
{
    const std::vector<std::string> texts = {
        "CREATE USER u IDENTIFIED BY /* /* /* /* 'pw' */ */ */ */",
        "CREATE USER u /*!99999 a /* b */ c 'x */ IDENTIFIED BY 'pw'",
        "CREATE USER u /*M!100000 IDENTIFIED BY 'pw' */",
        "CREATE USER u /*!IDENTIFIED BY*/ 'pw'",
        "CREATE USER u # it's\n IDENTIFIED BY 'pw'",
        "CREATE USER u --\tit's\n IDENTIFIED BY 'pw'",
        std::string("CREATE USER u -- it's\0 IDENTIFIED BY 'pw'", 41),
        "CREATE USER u IDENTIFIED BY /* 'pw'",
        "CREATE USER u /* IDENTIFIED BY 'pw' */",
        "CREATE USER u /*!50000 /*! IDENTIFIED */ BY 'pw' */",
        "CREATE USER u IDENTIFIED BY /*!*/'pw'",
        "CREATE USER u /*/ 'x */ IDENTIFIED BY 'pw' -- '",
        "CREATE USER u IDENTIFIED BY 'pw' /*",
        "CREATE USER u --\xA0it's\n IDENTIFIED BY 'pw'", // a blank of some character set, or not
    };
    for (const std::string & text : texts)
    {
        for (std::optional<std::uint64_t> mode :
             {std::optional<std::uint64_t>(kDefaultMode), std::optional<std::uint64_t>()})
        {
            const std::string masked = maskOnHeap(text, inMode(mode));
            EXPECT_EQ(masked.find("pw"), std::string::npos) << text << " -> " << masked;
            EXPECT_TRUE(masked.starts_with("CREATE USER u")) << masked;
        }
    }
    // The text "--x" is no comment: two minus signs.
    EXPECT_EQ(maskOnHeap("SELECT 1 --1, PASSWORD('x')", inMode(kDefaultMode)), "SELECT 1 --1, PASSWORD('***')");
}

// A byte above 0x7F may start a two-byte character whose second byte is a
// backslash (GBK, Big5, Shift-JIS): both readings are masked.
TEST(SecretMaskTest, MultiByteCharacterSets)
{
    const std::string gbk = "CREATE USER u IDENTIFIED BY '\xBF\\', v IDENTIFIED BY 'pw'";
    EXPECT_EQ(maskOnHeap(gbk, inMode(kDefaultMode)).find("pw"), std::string::npos);
    const std::string name = "CREATE USER `\x81`` IDENTIFIED BY 'pw'";
    EXPECT_EQ(maskOnHeap(name, inMode(kDefaultMode)).find("pw"), std::string::npos);
    // A letter with an accent may stand for a plain one in a function's name.
    EXPECT_EQ(maskOnHeap("SELECT OLD_PA\xC3\x9FSWORD('pw')", inMode(kDefaultMode)).find("pw"), std::string::npos);
}

// Account tables named without their database: secret where the default
// database is mysql, and in annotate-rows events (no default database known).
TEST(SecretMaskTest, AccountTablesWithoutTheirDatabase)
{
    const std::string insert = "INSERT INTO servers VALUES ('s', 'h', 'd', 'u', 'pw', 0, '', 'mysql', '')";
    EXPECT_EQ(MaskQueryStatement(insert, "shop", kDefaultMode), insert);
    EXPECT_EQ(MaskQueryStatement(insert, "mysql", kDefaultMode),
              "INSERT INTO servers VALUES ('***', '***', '***', '***', '***', ***, '***', '***', '***')");
    EXPECT_EQ(MaskQueryStatement("INSERT INTO shop.servers VALUES ('x')", "mysql", kDefaultMode),
              "INSERT INTO shop.servers VALUES ('x')");
    EXPECT_EQ(MaskAnnotateStatement(insert).find("pw"), std::string::npos);
    EXPECT_EQ(MaskAnnotateStatement("UPDATE user SET x = 'pw'"), "UPDATE user SET x = '***'");
    EXPECT_EQ(MaskAnnotateStatement("DELETE FROM global_priv WHERE User = 'u'"),
              "DELETE FROM global_priv WHERE User = '***'");
    EXPECT_EQ(MaskAnnotateStatement("INSERT INTO t SELECT 'x' FROM shop.user"),
              "INSERT INTO t SELECT 'x' FROM shop.user");
    // Names in double quotes under ANSI_QUOTES.
    EXPECT_EQ(MaskQueryStatement("UPDATE \"mysql\".\"user\" SET x = 'pw'", "shop", kAnsi),
              "UPDATE \"mysql\".\"***\" SET x = '***'");
    EXPECT_TRUE(IsAccountTable("mysql", "global_priv"));
    EXPECT_TRUE(IsAccountTable("MYSQL", "User"));
    EXPECT_FALSE(IsAccountTable("shop", "user"));
    EXPECT_FALSE(IsAccountTable("mysql", "db"));
}

// Many comments do not multiply the work: readings that meet are read once.
TEST(SecretMaskTest, ManyCommentsStayReadable)
{
    std::string text = "CREATE USER u IDENTIFIED BY ";
    for (int i = 0; i < 5000; ++i)
        text += "/* it's */ /*!50000 'a' */ -- x\n";
    text += "'pw'";
    const std::string masked = maskOnHeap(text, inMode(std::nullopt));
    EXPECT_EQ(masked.find("pw"), std::string::npos);
    // The comments' bodies are read as SQL too: their apostrophes open texts.
    EXPECT_TRUE(masked.starts_with("CREATE USER u IDENTIFIED BY /* it'***'")) << masked.substr(0, 80);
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
        const std::string masked = maskOnHeap(text, inMode(std::nullopt));
        EXPECT_EQ(masked.find("pw"), std::string::npos) << unit;
    }
}

std::string statusBlock(std::initializer_list<unsigned> bytes)
{
    std::string out;
    for (unsigned b : bytes)
        out += static_cast<char>(b);
    return out;
}

// Reads the status block on an exact-size heap buffer.
std::optional<std::uint64_t> modeOnHeap(const std::string & block)
{
    auto buffer = std::make_unique<char[]>(block.size());
    std::memcpy(buffer.get(), block.data(), block.size());
    return SqlModeFromStatus(std::string_view(buffer.get(), block.size()));
}

TEST(QueryStatusTest, SqlModeFromTheStatusBlock)
{
    // flags2, then sql_mode = NO_BACKSLASH_ESCAPES | ANSI_QUOTES, then a catalog and a charset.
    const std::string usual
        = statusBlock({0, 0, 0, 0, 0, 1, 4, 0, 0x10, 0, 0, 0, 0, 0, 6, 3, 's', 't', 'd', 4, 33, 0, 33, 0, 8, 0});
    EXPECT_EQ(modeOnHeap(usual), kNoBackslash | kAnsi);
    // Variables of varying size before it.
    EXPECT_EQ(modeOnHeap(statusBlock(
                  {5, 3, 'U', 'T', 'C', 11, 1, 'u', 1, 'h', 12, 2, 'a', 0, 'b', 0, 1, 4, 0, 0, 0, 0, 0, 0, 0})),
              4u);
    EXPECT_EQ(modeOnHeap(statusBlock({12, 254, 1, 1, 0, 0, 0, 0, 0, 0, 0})), 1u);
    // None, or not to be read: unknown.
    EXPECT_EQ(modeOnHeap(""), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({0, 0, 0, 0, 0})), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({1, 4, 0, 0})), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({0, 0, 0})), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({5, 9, 'U'})), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({12, 3, 'a', 0, 'b'})), std::nullopt);
    EXPECT_EQ(modeOnHeap(statusBlock({99, 1, 4, 0, 0, 0, 0, 0, 0, 0})), std::nullopt); // unknown code first
    // An unknown code after it ends the block, as for the server.
    EXPECT_EQ(modeOnHeap(statusBlock({1, 4, 0, 0, 0, 0, 0, 0, 0, 99, 1})), 4u);
    // A malformed block is in doubt even after the mode.
    EXPECT_EQ(modeOnHeap(statusBlock({1, 4, 0, 0, 0, 0, 0, 0, 0, 5, 200})), std::nullopt);
}

} // namespace
} // namespace dump
