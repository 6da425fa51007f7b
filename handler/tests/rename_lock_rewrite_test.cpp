/*
 * Checks that RENAME TABLE and LOCK TABLES statements rewrite to the expected text, row by row,
 * where an empty expectation means the statement is not converted.
 */
#include <gtest/gtest.h>

#include "handler/tests/rewrite_case.h"

/// RENAME TABLE and LOCK TABLES and their rewrite.

namespace
{

// Each table pair or locked table gets its own statement, lock modes and aliases are dropped, and
// three-part names like a.b.c are not converted.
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
};

TEST(RenameLockRewrite, StatementsToCorvaneText)
{
    // Each row is rewritten under the default 'm' flavour.
    for (const auto & row : RENAME_LOCK_CASES)
        EXPECT_EQ(rewriteOrEmpty(row.sql), row.expected) << row.sql;
}

}
