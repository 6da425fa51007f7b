#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "handler/tests/rewrite_case.h"

/// RENAME TABLE and LOCK TABLES and their rewrite.

namespace
{

constexpr RewriteCase RENAME_LOCK_CASES[] = {
    {"RENAME TABLE a TO b, db1.c TO db2.d",
     "ALTER TABLE `a` RENAME TO `b`;\nALTER TABLE `db1`.`c` RENAME TO `db2`.`d`;\n"},
    {"RENAME TABLE `a``x` TO `b;c`", "ALTER TABLE `a``x` RENAME TO `b;c`;\n"},
    {"RENAME TABLE a.b.c TO d", ""},
    {"LOCK TABLES a.b.c READ", ""},
    {"LOCK TABLES t1 READ, db.t2 AS x WRITE", "LOCK TABLE `t1`;\nLOCK TABLE `db`.`t2`;\n"},
    {"LOCK TABLES t1 READ LOCAL, t2 LOW_PRIORITY WRITE", "LOCK TABLE `t1`;\nLOCK TABLE `t2`;\n"},
    {"LOCK TABLE d.t1 READ LOCAL", "LOCK TABLE `d`.`t1`;\n"},
    {"LOCK TABLES `we``ird` WRITE", "LOCK TABLE `we``ird`;\n"},
    // a table that cannot be named makes the whole statement unconverted, not left out
    {"LOCK TABLES t1 READ, a.b.c WRITE", ""},
    {"RENAME TABLE a TO b, c.d.e TO f", ""},
    {"RENAME TABLE `$$` TO `a$`, `1e5` TO `select`",
     "ALTER TABLE `$$` RENAME TO `a$`;\nALTER TABLE `1e5` RENAME TO `select`;\n"},
};

/// A LOCK TABLES statement of a table that cannot be named comes back
/// flagged, as it came: it is not passed on as if it were corvane text.
TEST(RenameLockRewrite, UnnamedTablesAreNotConverted)
{
    SqlHandler handler(S_Rewrite, true);
    for (const std::string_view sql : {"LOCK TABLES a.b.c READ;", "LOCK TABLES t READ, a.b.c WRITE;"})
    {
        const std::string reply = replyTo(handler, sql);
        ASSERT_GE(reply.size(), 8u) << sql;
        uint32_t length = 0;
        std::memcpy(&length, reply.data() + 4, 4);
        EXPECT_EQ(length, 0x80000000u | (sql.size() + 1)) << sql;
        EXPECT_EQ(reply.substr(8), std::string(sql) + ";") << sql;
    }
}

TEST(RenameLockRewrite, StatementsToCorvaneText)
{
    for (const auto & row : RENAME_LOCK_CASES)
        EXPECT_EQ(rewriteOrEmpty(row.sql), row.expected) << row.sql;
}

}
