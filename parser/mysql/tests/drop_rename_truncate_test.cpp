/*
 * Tests the DROP TABLE, VIEW, INDEX and DATABASE rules, the RENAME TABLE rule and the TRUNCATE
 * rule. Each case is checked through printWithRule and compared with text that reads like SQL.
 * Lists are shown in brackets, "<failed>" marks no match and " | " starts the unread rest. Two
 * further tests check that a cloned tree does not share its name list or flags with the original,
 * and that a very long rename list parses and clones in full.
 */
#include <gtest/gtest.h>

#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(DropTable, Forms)
{
    // After RESTRICT, a following CASCADE is still read and is the one printed, but nothing is
    // read after CASCADE. IF EXISTS with no names matches an empty list, and a trailing comma is
    // left unread. TEMPORARY is not accepted before VIEW.
    const PrintCase cases[] = {
        {"DROP TEMPORARY TABLE IF EXISTS db.t1, t2 CASCADE", "DROP TEMPORARY TABLE IF EXISTS [db.t1, t2] CASCADE"},
        {"DROP TABLE t", "DROP TABLE [t]"},
        {"drop table t restrict", "DROP TABLE [t] RESTRICT"},
        {"DROP TABLE t RESTRICT CASCADE", "DROP TABLE [t] CASCADE"},
        {"DROP TABLE t CASCADE RESTRICT", "DROP TABLE [t] CASCADE | RESTRICT"},
        {"DROP TABLE IF EXISTS", "DROP TABLE IF EXISTS []"},
        {"DROP TABLE t,", "DROP TABLE [t] | ,"},
        {"DROP TABLE `my db`.`t-1`", "DROP TABLE [my db.t-1]"},
        {"DROP TEMPORARY VIEW v", "<failed>"},
        {"DROP t", "<failed>"},
    };
    expectPrinted(printWithRule<ParserDropTableQuery>, cases);
}

TEST(DropView, Forms)
{
    const PrintCase cases[] = {
        {"DROP VIEW a, b", "DROP VIEW [a, b]"},
        {"DROP VIEW IF EXISTS db.v RESTRICT", "DROP VIEW IF EXISTS [db.v] RESTRICT"},
        {"DROP TEMPORARY VIEW v", "<failed>"},
        {"DROP TABLE v", "<failed>"},
    };
    expectPrinted(printWithRule<ParserDropViewQuery>, cases);
}

TEST(DropIndex, Forms)
{
    // ALGORITHM must come before LOCK, and both are optional. A missing value stays DEFAULT, as in
    // "ALGORITHM LOCK NONE". An unknown algorithm word, or ALGORITHM written after LOCK, is left
    // as rest. The index name and the ON table are both required.
    const PrintCase cases[] = {
        {"DROP INDEX i ON db.t ALGORITHM = INPLACE LOCK = SHARED",
         "DROP INDEX i ON db.t ALGORITHM INPLACE LOCK SHARED"},
        {"DROP INDEX i ON t", "DROP INDEX i ON t ALGORITHM DEFAULT LOCK DEFAULT"},
        {"DROP INDEX i ON t ALGORITHM LOCK NONE", "DROP INDEX i ON t ALGORITHM DEFAULT LOCK NONE"},
        {"DROP INDEX i ON t ALGORITHM COPY LOCK EXCLUSIVE", "DROP INDEX i ON t ALGORITHM COPY LOCK EXCLUSIVE"},
        {"DROP INDEX i ON t ALGORITHM = FAST", "DROP INDEX i ON t ALGORITHM DEFAULT LOCK DEFAULT | FAST"},
        {"DROP INDEX i ON t LOCK = NONE ALGORITHM = COPY",
         "DROP INDEX i ON t ALGORITHM DEFAULT LOCK NONE | ALGORITHM = COPY"},
        {"DROP INDEX `PRIMARY` ON t", "DROP INDEX PRIMARY ON t ALGORITHM DEFAULT LOCK DEFAULT"},
        {"DROP INDEX i", "<failed>"},
        {"DROP INDEX ON t", "<failed>"},
    };
    expectPrinted(printWithRule<ParserDropIndexQuery>, cases);
}

TEST(DropDatabase, Forms)
{
    // The database name has one part only, so ".x" is left unread. An empty backquoted name gives
    // no match.
    const PrintCase cases[] = {
        {"DROP SCHEMA IF EXISTS s", "DROP SCHEMA IF EXISTS s"},
        {"DROP DATABASE d", "DROP DATABASE d"},
        {"DROP DATABASE db.x", "DROP DATABASE db | .x"},
        {"DROP DATABASE", "<failed>"},
        {"DROP DATABASE ``", "<failed>"},
    };
    expectPrinted(printWithRule<ParserDropDatabaseQuery>, cases);
}

TEST(RenameTable, Forms)
{
    // Pairs are read until one is incomplete, and reading then stops before that pair's comma. A
    // first pair without TO yields an empty list and leaves all of its text unread.
    const PrintCase cases[] = {
        {"RENAME TABLE a TO b, db.c TO db.d", "RENAME TABLE [a TO b, db.c TO db.d]"},
        {"RENAME TABLE a TO b, c TO", "RENAME TABLE [a TO b] | , c TO"},
        {"RENAME TABLE", "RENAME TABLE []"},
        {"RENAME TABLE a b", "RENAME TABLE [] | a b"},
        {"RENAME a TO b", "<failed>"},
    };
    expectPrinted(printWithRule<ParserRenameTableQuery>, cases);
}

TEST(TruncateTable, Forms)
{
    // TABLE is optional, but it is never taken as the table name itself.
    const PrintCase cases[] = {
        {"TRUNCATE t", "TRUNCATE t"},
        {"TRUNCATE TABLE db.t", "TRUNCATE db.t"},
        {"TRUNCATE TABLE", "<failed>"},
        {"TRUNCATE", "<failed>"},
    };
    expectPrinted(printWithRule<ParserTruncateQuery>, cases);
}

// Removing a name from the clone and clearing its IF EXISTS flag must leave the original's output
// unchanged. This requires both the drop info and its name list to be copied rather than shared.
TEST(DropTable, CloneIsIndependent)
{
    ASTPtr node;
    ParserDropTableQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "DROP TABLE IF EXISTS a, b", &node));
    auto copy = node->clone();
    auto & copy_names = copy->Cast<ASTDropTable>()._drop_info->_tbl_names->Cast<ASTExpressionList>()._children;
    copy_names.pop_back();
    copy->Cast<ASTDropTable>()._drop_info->_if_exists = false;
    EXPECT_EQ(printTree(node), "DROP TABLE IF EXISTS [a, b]");
    EXPECT_EQ(printTree(copy), "DROP TABLE [a]");
}

// The 20000 extra ", a TO b" pairs give 20001 options. The test checks that both the parsed tree
// and its clone keep every one.
TEST(RenameTable, LongListIsReadInALoop)
{
    std::string text = "RENAME TABLE a TO b";
    for (int i = 0; i < 20000; ++i)
        text += ", a TO b";
    ASTPtr node;
    ParserRenameTableQuery rule;
    ASSERT_TRUE(parsesWhole(rule, text, &node));
    EXPECT_EQ(node->Cast<ASTRenameTable>()._rt_options->Cast<ASTExpressionList>().size(), 20001u);
    EXPECT_EQ(node->clone()->Cast<ASTRenameTable>()._rt_options->Cast<ASTExpressionList>().size(), 20001u);
}

}
