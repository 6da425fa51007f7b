// Standalone rendering helpers: secrets in statements and the type names.
#include <gtest/gtest.h>

#include "dump/event_printer.h"

namespace dump
{
namespace
{

TEST(MaskSecretsTest, HidesPasswordsKeepsTheRest)
{
    struct Case
    {
        const char * in;
        const char * out;
    };
    const Case cases[] = {
        {"CREATE USER 'u'@'%' IDENTIFIED BY 'pw'", "CREATE USER 'u'@'%' IDENTIFIED BY '***'"},
        {"create user u identified by \"pw\"", "create user u identified by \"***\""},
        {"CREATE USER a IDENTIFIED BY 'x', b@'%' IDENTIFIED BY 'y'",
         "CREATE USER a IDENTIFIED BY '***', b@'%' IDENTIFIED BY '***'"},
        {"ALTER USER e IDENTIFIED VIA ed25519 USING PASSWORD('p''w')",
         "ALTER USER e IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"SET PASSWORD FOR u = PASSWORD('it\\'s')", "SET PASSWORD FOR u = PASSWORD('***')"},
        {"GRANT ALL ON *.* TO u IDENTIFIED BY 'pw' WITH GRANT OPTION",
         "GRANT ALL ON *.* TO u IDENTIFIED BY '***' WITH GRANT OPTION"},
        // Not secrets: other quoted text, names in back quotes, a column list.
        {"INSERT INTO t (name, password) VALUES ('a', 'b')", "INSERT INTO t (name, password) VALUES ('a', 'b')"},
        {"SELECT `password`, 'identified' FROM t WHERE x = 'y'",
         "SELECT `password`, 'identified' FROM t WHERE x = 'y'"},
        {"CREATE TABLE passwords (id INT, note TEXT DEFAULT 'n')",
         "CREATE TABLE passwords (id INT, note TEXT DEFAULT 'n')"},
        {"CREATE USER u IDENTIFIED BY 'unterminated", "CREATE USER u IDENTIFIED BY '***'"},
        {"", ""},
    };
    for (const Case & c : cases)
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
