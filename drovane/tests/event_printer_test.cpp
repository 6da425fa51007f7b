// Standalone rendering helpers: secrets in statements and the type names.
#include <gtest/gtest.h>

#include "dump/event_printer.h"

namespace dump
{
namespace
{

struct MaskCase
{
    const char * in;
    const char * out;
};

// Every account statement form as the server writes it to its binlog
// (statement texts taken from SHOW BINLOG EVENTS): the password or hash is
// masked, the account name never.
TEST(MaskSecretsTest, AccountStatementsAsTheServerLogsThem)
{
    const MaskCase cases[] = {
        {"CREATE USER 'u1'@'%' IDENTIFIED BY 'secret1'", "CREATE USER 'u1'@'%' IDENTIFIED BY '***'"},
        {"CREATE OR REPLACE USER u2@localhost IDENTIFIED BY PASSWORD '*14E65567ABDB5135D0CFD9A70B3032C179A49EE7'",
         "CREATE OR REPLACE USER u2@localhost IDENTIFIED BY PASSWORD '***'"},
        {"CREATE USER IF NOT EXISTS 'u3'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('secret3')",
         "CREATE USER IF NOT EXISTS 'u3'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"CREATE USER 'u4'@'%' IDENTIFIED VIA mysql_native_password USING PASSWORD('s4') OR unix_socket",
         "CREATE USER 'u4'@'%' IDENTIFIED VIA mysql_native_password USING PASSWORD('***') OR unix_socket"},
        {"CREATE USER 'u5'@'%' IDENTIFIED WITH mysql_native_password AS '*14E65567ABDB5135D0CFD9A70B3032C179A49EE7'",
         "CREATE USER 'u5'@'%' IDENTIFIED WITH mysql_native_password AS '***'"},
        {"ALTER USER 'u1'@'%' IDENTIFIED BY 'secret6'", "ALTER USER 'u1'@'%' IDENTIFIED BY '***'"},
        {"ALTER USER IF EXISTS u1 IDENTIFIED BY 'secret7'", "ALTER USER IF EXISTS u1 IDENTIFIED BY '***'"},
        {"ALTER USER CURRENT_USER() IDENTIFIED BY 'self2'", "ALTER USER CURRENT_USER() IDENTIFIED BY '***'"},
        {"ALTER USER 'u1'@'%' IDENTIFIED VIA ed25519 USING 'ZIgUREUg5PVgQ6LskhXmO+eZLS0nC8be6HPjYWR4YJY'",
         "ALTER USER 'u1'@'%' IDENTIFIED VIA ed25519 USING '***'"},
        {"ALTER USER sp@localhost IDENTIFIED VIA ed25519 USING PASSWORD('q1') OR mysql_native_password USING "
         "PASSWORD('q2')",
         "ALTER USER sp@localhost IDENTIFIED VIA ed25519 USING PASSWORD('***') OR mysql_native_password USING "
         "PASSWORD('***')"},
        {"ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL 5 DAY", "ALTER USER 'u1'@'%' PASSWORD EXPIRE INTERVAL 5 DAY"},
        // SET PASSWORD, with or without FOR, is logged with FOR and the hash.
        {"SET PASSWORD FOR 'u1'@'%'='*9C553DD353A64767323549A0CA7C36C695883AB5'", "SET PASSWORD FOR 'u1'@'%'='***'"},
        {"SET PASSWORD FOR 'u1'@'%'='47edf70d67433711'", "SET PASSWORD FOR 'u1'@'%'='***'"},
        {"SET PASSWORD FOR 'sp'@'localhost'=''", "SET PASSWORD FOR 'sp'@'localhost'='***'"},
        {"SET PASSWORD FOR 'u'@'%' = PASSWORD('secret')", "SET PASSWORD FOR 'u'@'%' = PASSWORD('***')"},
        {"SET PASSWORD = OLD_PASSWORD('secret')", "SET PASSWORD = OLD_PASSWORD('***')"},
        {"set password for 'p=q'@'%' = 'hash'", "set password for 'p=q'@'%' = '***'"},
        {"GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED BY 'secret10'",
         "GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED BY '***'"},
        {"GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('x12') WITH GRANT OPTION",
         "GRANT SELECT ON *.* TO 'u1'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('***') WITH GRANT OPTION"},
        {"GRANT r1 TO u1", "GRANT r1 TO u1"},
        {"CREATE USER 'a1'@'%' IDENTIFIED BY 'x1', 'a2'@'%' IDENTIFIED BY 'x2'",
         "CREATE USER 'a1'@'%' IDENTIFIED BY '***', 'a2'@'%' IDENTIFIED BY '***'"},
        // Account names that look like the key words stay.
        {"CREATE USER 'p=q'@'%' IDENTIFIED BY 'x3'", "CREATE USER 'p=q'@'%' IDENTIFIED BY '***'"},
        {"CREATE USER 'identified'@'%' IDENTIFIED BY 'x4'", "CREATE USER 'identified'@'%' IDENTIFIED BY '***'"},
        {"CREATE USER 'password'@'%' IDENTIFIED BY 'x5'", "CREATE USER 'password'@'%' IDENTIFIED BY '***'"},
        {"CREATE USER `bq`@`%` IDENTIFIED BY 'x9'", "CREATE USER `bq`@`%` IDENTIFIED BY '***'"},
        {"CREATE USER \"dq\"@'%' IDENTIFIED BY \"x10\"", "CREATE USER \"dq\"@'%' IDENTIFIED BY \"***\""},
        {"CREATE USER ro@'%' IDENTIFIED BY 'a1' REQUIRE SUBJECT 'sub' WITH MAX_QUERIES_PER_HOUR 5 PASSWORD EXPIRE "
         "NEVER",
         "CREATE USER ro@'%' IDENTIFIED BY '***' REQUIRE SUBJECT 'sub' WITH MAX_QUERIES_PER_HOUR 5 PASSWORD EXPIRE "
         "NEVER"},
    };
    for (const MaskCase & c : cases)
        EXPECT_EQ(MaskSecrets(c.in), c.out) << c.in;
}

TEST(MaskSecretsTest, QuotingAndOtherStatements)
{
    const MaskCase cases[] = {
        {"create user u identified by \"pw\"", "create user u identified by \"***\""},
        {"ALTER USER e IDENTIFIED VIA ed25519 USING PASSWORD('p''w')",
         "ALTER USER e IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"SET PASSWORD FOR u = PASSWORD('it\\'s')", "SET PASSWORD FOR u = PASSWORD('***')"},
        {"CREATE USER u IDENTIFIED BY 'unterminated", "CREATE USER u IDENTIFIED BY '***'"},
        // Not secrets: other quoted text, names in back quotes, a column list.
        {"INSERT INTO t (name, password) VALUES ('a', 'b')", "INSERT INTO t (name, password) VALUES ('a', 'b')"},
        {"SELECT `password`, 'identified' FROM t WHERE x = 'y'",
         "SELECT `password`, 'identified' FROM t WHERE x = 'y'"},
        {"UPDATE t SET password = 'b'", "UPDATE t SET password = 'b'"},
        {"CREATE TABLE passwords (id INT, note TEXT DEFAULT 'n')",
         "CREATE TABLE passwords (id INT, note TEXT DEFAULT 'n')"},
        {"", ""},
    };
    for (const MaskCase & c : cases)
        EXPECT_EQ(MaskSecrets(c.in), c.out) << c.in;
}

TEST(EventPrinterNamesTest, KnownAndUnknownCodes)
{
    EXPECT_EQ(EventTypeName(2), "QueryEvent");
    EXPECT_EQ(EventTypeName(162), "MariadbGTIDEvent");
    EXPECT_EQ(EventTypeName(23), "WriteRowsEventV1");
    EXPECT_EQ(EventTypeName(200), "UnknownEvent");
    EXPECT_EQ(ColumnTypeName(15), "VARCHAR");
    EXPECT_EQ(ColumnTypeName(100), "UNKNOWN");
}

} // namespace
} // namespace dump
