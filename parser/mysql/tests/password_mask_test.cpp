/*
 * Checks that maskPasswords replaces the secret string literals in account, password and
 * replication statements with '***' and leaves every other byte alone. The cases cover statement
 * forms, ordinary literals that must survive, malformed input, comments, raw bytes and very long
 * inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/mysql/password_mask.h"
#include "parser/tests/expression_test_support.h"

using vexo::sql::myparser::maskPasswords;
using vexo::sql::testing::PrintCase;

namespace
{

// Runs each case through maskPasswords and names the input when a case fails.
void expectMasked(std::initializer_list<PrintCase> cases)
{
    for (const auto & c : cases)
        EXPECT_EQ(maskPasswords(c.input), c.printed) << "input: " << c.input;
}

// The cases show that introducers such as _utf8mb4 and N stay in place. Double-quoted and
// dollar-quoted secrets become single-quoted '***'. Adjacent literals are masked one by one, and a
// doubled quote inside 'it''s' counts as part of one literal.
TEST(PasswordMask, AccountStatements)
{
    expectMasked({
        {"CREATE USER 'u'@'%' IDENTIFIED BY 'pw'", "CREATE USER 'u'@'%' IDENTIFIED BY '***'"},
        {"create user u identified by \"pw\" comment 'keep'", "create user u identified by '***' comment 'keep'"},
        {"CREATE USER u IDENTIFIED WITH 'caching_sha2_password' BY 'pw' AND WITH p AS '*HASH'",
         "CREATE USER u IDENTIFIED WITH 'caching_sha2_password' BY '***' AND WITH p AS '***'"},
        {"CREATE USER u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH 'q' AS 'h'",
         "CREATE USER u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH 'q' AS '***'"},
        {"ALTER USER u IDENTIFIED BY 'n' REPLACE 'o' RETAIN CURRENT PASSWORD",
         "ALTER USER u IDENTIFIED BY '***' REPLACE '***' RETAIN CURRENT PASSWORD"},
        {"ALTER USER USER() IDENTIFIED BY 'n' REPLACE 'o'", "ALTER USER USER() IDENTIFIED BY '***' REPLACE '***'"},
        {"ALTER USER u ADD 2 FACTOR IDENTIFIED WITH 'p' BY 'x'",
         "ALTER USER u ADD 2 FACTOR IDENTIFIED WITH 'p' BY '***'"},
        {"ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'r'",
         "ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS '***'"},
        {"SET PASSWORD FOR 'u'@'h' = 'n' REPLACE 'o'", "SET PASSWORD FOR 'u'@'h' = '***' REPLACE '***'"},
        {"SET PASSWORD = PASSWORD('old style')", "SET PASSWORD = PASSWORD('***')"},
        {"GRANT ALL ON *.* TO 'u'@'h' IDENTIFIED BY PASSWORD '*AB'",
         "GRANT ALL ON *.* TO 'u'@'h' IDENTIFIED BY PASSWORD '***'"},
        {"CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw') OR unix_socket",
         "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('***') OR unix_socket"},
        {"CHANGE MASTER TO MASTER_PASSWORD = 'pw'", "CHANGE MASTER TO MASTER_PASSWORD = '***'"},
        {"CREATE USER u IDENTIFIED BY _utf8mb4'pw' , v IDENTIFIED BY N'x'",
         "CREATE USER u IDENTIFIED BY _utf8mb4'***' , v IDENTIFIED BY N'***'"},
        {"CREATE USER u IDENTIFIED BY 'pass' 'word'", "CREATE USER u IDENTIFIED BY '***' '***'"},
        {"CREATE USER u IDENTIFIED BY 'it''s'", "CREATE USER u IDENTIFIED BY '***'"},
        {"CREATE USER u IDENTIFIED BY $$pw$$", "CREATE USER u IDENTIFIED BY '***'"},
    });
}

// Quoted plugin names and ATTRIBUTE values are kept, and so is an AS alias in GRANT. Only the
// secret positions are masked, and a ';' ends the masking state so the next statement is
// untouched.
TEST(PasswordMask, KeepsEverythingElse)
{
    expectMasked({
        {"SELECT 'a' AS x FROM t ORDER BY 'b'", "SELECT 'a' AS x FROM t ORDER BY 'b'"},
        {"CREATE TABLE t (a INT DEFAULT 'x') COMMENT = 'c'", "CREATE TABLE t (a INT DEFAULT 'x') COMMENT = 'c'"},
        {"CREATE USER 'u'@'h' IDENTIFIED WITH 'plugin' ATTRIBUTE '{}'",
         "CREATE USER 'u'@'h' IDENTIFIED WITH 'plugin' ATTRIBUTE '{}'"},
        {"GRANT SELECT ON db.* TO 'u'@'%' AS admin", "GRANT SELECT ON db.* TO 'u'@'%' AS admin"},
        /// The state ends with its statement.
        {"SET PASSWORD = 'a'; SELECT 1 AS 'b'", "SET PASSWORD = '***'; SELECT 1 AS 'b'"},
        {"", ""},
        {"   \n", "   \n"},
    });
}

TEST(PasswordMask, BadInputAndComments)
{
    expectMasked({
        {"CREATE USER u IDENTIFIED BY 'unclosed secret", "CREATE USER u IDENTIFIED BY '***'"},
        {"CREATE USER u IDENTIFIED BY \"unclosed", "CREATE USER u IDENTIFIED BY '***'"},
        {"CREATE USER u /* note */ IDENTIFIED BY /* x */ 'pw'", "CREATE USER u /* note */ IDENTIFIED BY /* x */ '***'"},
        {"CREATE USER u /*!99999 IDENTIFIED BY 'pw' */", "CREATE USER u /*!99999 IDENTIFIED BY '***' */"},
        {"CREATE USER u /*!50000 IDENTIFIED BY 'pw' */", "CREATE USER u /*!50000 IDENTIFIED BY '***' */"},
        {"CREATE USER u -- IDENTIFIED BY 'pw'\n", "CREATE USER u -- IDENTIFIED BY '***'\n"},
        {"CREATE USER u IDENTIFIED BY /*!99999 'pw' */", "CREATE USER u IDENTIFIED BY /*!99999 '***' */"},
        {"SELECT /* a 'b' */ 'c'", "SELECT /* a 'b' */ 'c'"},
        {"CREATE USER u IDENTIFIED BY /*!8 'pw'", "CREATE USER u IDENTIFIED BY /*!8 'pw'"},
        {"CREATE USER u /* a /* b /* c /* IDENTIFIED BY 'pw' */ */ */ */",
         "CREATE USER u /* a /* b /* c /* *** */ */ */ */"},
    });
    /// Bytes that are no SQL at all pass through unchanged.
    const std::string binary("\x01\xff'\x00\"`", 6);
    // The six bytes include a NUL, so the string is built with an explicit length rather than from
    // a C string.
    EXPECT_EQ(maskPasswords(binary), binary);
}

TEST(PasswordMask, LongInputs)
{
    using vexo::sql::testing::repeat;
    // The chain holds 100001 literals "'x'". Each becomes "'***'", two bytes longer, so the result
    // grows by 200002 bytes.
    const std::string chain = "CREATE USER u IDENTIFIED BY 'x'" + repeat(" AND BY 'x'", 100000);
    const std::string masked = maskPasswords(chain);
    EXPECT_EQ(masked.find("'x'"), std::string::npos);
    EXPECT_EQ(masked.size(), chain.size() + 2 * 100001);

    // Ten thousand nested comment openers must not stop the secret inside them from being masked.
    const std::string nested = "CREATE USER u " + repeat("/*", 10000) + " IDENTIFIED BY 'pw' " + repeat("*/", 10000);
    EXPECT_EQ(maskPasswords(nested).find("'pw'"), std::string::npos);
}

}
