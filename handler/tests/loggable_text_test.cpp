#include <gtest/gtest.h>

#include <string>

#include "handler/loggable_text.h"
#include "parser/mysql/password_mask.h"

/// The log text of a request: exactly what password masking makes of it,
/// whether the text is masked or, holding nothing to mask, copied as it is.

namespace
{

constexpr const char * texts[] = {
    "",
    "CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(20) DEFAULT 'x')",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over three lines
    "CREATE TABLE `shop`.`orders` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id', "
    "`status` ENUM('new','paid') NOT NULL DEFAULT 'new', `created_at` DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3), "
    "PRIMARY KEY (`id`), KEY `idx_status` (`status`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='orders'",
    "ALTER TABLE t ADD COLUMN `pass_word` INT, MODIFY COLUMN c DECIMAL(14,2), DROP COLUMN `old`",
    "CREATE USER u IDENTIFIED BY 'hunter2'",
    "create user u identified by 'hunter2'; SELECT 1",
    "ALTER USER u IdEnTiFiEd WITH mysql_native_password AS '*abc' AND BY 'pw'",
    "SET PASSWORD FOR u = 'new' REPLACE 'old'",
    "SET password = PASSWORD('old')",
    "CHANGE MASTER TO MASTER_PASSWORD = 'secret'",
    "ALTER USER u IDENTIFIED WITH authentication_fido CHALLENGE_RESPONSE AS 'x'",
    "ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'r'",
    "SELECT 'password' FROM t",
    "SELECT 1 /* IDENTIFIED BY 'in a comment' */",
    "SELECT 1 /* /* /* deep 'quoted' */ */ */",
    "SELECT 1 -- trailing comment 'x'",
    "SELECT 1 # hash comment 'x'",
    "SELECT 1 // slash comment 'x'",
    "SELECT a-b, c/d FROM t WHERE x = '-' OR y = '/'",
    "CREATE USER u IDENTIFIED BY 'open quote",
    "price, pid, item_id, currency, cipher -- no secret",
};

TEST(LoggableText, EqualsTheMaskedText)
{
    for (const char * text : texts)
        EXPECT_EQ(loggableText(text), vexo::sql::myparser::maskPasswords(text)) << text;
}

TEST(LoggableText, MasksPasswords)
{
    EXPECT_EQ(loggableText("CREATE USER u IDENTIFIED BY 'hunter2'"), "CREATE USER u IDENTIFIED BY '***'");
    EXPECT_EQ(loggableText("create user u identified by 'hunter2'"), "create user u identified by '***'");
    // A registration answer is a secret without any IDENTIFIED or PASSWORD word.
    EXPECT_EQ(loggableText("ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'r'"),
              "ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS '***'");
}

}
