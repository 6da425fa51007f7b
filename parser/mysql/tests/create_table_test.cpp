/*
 * Tests the MySQL CREATE TABLE rule by printing parsed trees for name forms, LIKE sources, table
 * bodies, table options, partitioning, a trailing select and the TAGS form. It then reads the
 * database and table name fields directly and compares a copy with a clone. print runs the rule
 * and shows what it built plus any unread rest after " | ", or "<failed>". The last test shows
 * that the copy constructor shares child nodes while clone() makes new ones.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

std::string print(std::string_view text)
{
    ParserCreateTableQuery rule;
    return printWithRest(rule, text);
}

TEST(CreateTable, NamesAndSources)
{
    // A three-part name is still accepted but leaves no name, printed as <no name>. LIKE works
    // bare or in parentheses, while a parenthesised select or an empty body fails.
    const PrintCase cases[] = {
        {"CREATE TABLE t", "CREATE TABLE t"},
        {"CREATE TEMPORARY TABLE IF NOT EXISTS db.t (a INT)",
         "CREATE TEMPORARY TABLE IF NOT EXISTS db.t (columns [a INT])"},
        {"CREATE TABLE a.b.c (x INT)", "CREATE TABLE <no name> (columns [x INT])"},
        {"CREATE TABLE `my db`.`my t` (x INT)", "CREATE TABLE my db.my t (columns [x INT])"},
        {"CREATE TABLE t LIKE s", "CREATE TABLE t LIKE s"},
        {"CREATE TABLE t (LIKE db.s)", "CREATE TABLE t LIKE db.s"},
        {"CREATE TABLE t (LIKE s", "<failed>"},
        {"CREATE TABLE t LIKE", "<failed>"},
        {"CREATE TABLE t (SELECT 1)", "<failed>"},
        {"CREATE TABLE t ()", "<failed>"},
        {"CREATE TABLE", "<failed>"},
        {"CREATE TABLE t (a INT, b INT, PRIMARY KEY (a), CHECK (b > 0))",
         "CREATE TABLE t (columns [a INT, b INT] indices [PRIMARY KEY [a]] constraints [CHECK greater(b, 0)])"},
    };
    expectPrinted(print, cases);
}

TEST(CreateTable, OptionsPartitionsAndSelect)
{
    // Table options print as a map under internal keys, so DEFAULT CHARSET becomes character_set.
    // A select may follow with or without AS, and IGNORE may come before REPLACE. After REPLACE,
    // though, the rule stops and leaves IGNORE and the select unread. A UNION is left unread. A
    // negative PARTITIONS count leaves the whole partition clause unread, while the table before
    // it still matches.
    const PrintCase cases[] = {
        {"CREATE TABLE IF NOT EXISTS db.t (id INT) ENGINE=rocksdb PARTITION BY RANGE (id) SUBPARTITION BY HASH (id) "
         "SUBPARTITIONS 2 (PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE)",
         "CREATE TABLE IF NOT EXISTS db.t (columns [id INT]) {engine: rocksdb} PARTITION BY RANGE id SUBPARTITION BY "
         "HASH id SUBPARTITIONS 2 [PARTITION p0 LESS THAN 10, PARTITION p1 LESS THAN MAXVALUE]"},
        {"CREATE TABLE t (a INT, b INT) PARTITION BY LIST COLUMNS (a, b) (PARTITION p0 VALUES IN ((1, 2), (3, 4)))",
         "CREATE TABLE t (columns [a INT, b INT]) PARTITION BY LIST [a, b] [PARTITION p0 IN ((1, 2), (3, 4))]"},
        {"CREATE TABLE t (a INT) PARTITION BY LINEAR KEY ALGORITHM = 2 (a) PARTITIONS 8",
         "CREATE TABLE t (columns [a INT]) PARTITION BY LINEAR KEY ALGORITHM = 2 [a] PARTITIONS 8"},
        {"CREATE TABLE t (a INT) PARTITION BY HASH (a) PARTITIONS 4",
         "CREATE TABLE t (columns [a INT]) PARTITION BY HASH a PARTITIONS 4"},
        {"CREATE TABLE t (a INT) ENGINE = InnoDB AS SELECT * FROM s",
         "CREATE TABLE t (columns [a INT]) {engine: InnoDB} AS SELECT [*] FROM s"},
        {"CREATE TABLE t (a INT) AS", "<failed>"},
        {"CREATE TABLE t (a INT) SELECT 1", "CREATE TABLE t (columns [a INT]) AS SELECT [1]"},
        {"CREATE TABLE t (a INT) IGNORE REPLACE SELECT 1",
         "CREATE TABLE t (columns [a INT]) IGNORE REPLACE AS SELECT [1]"},
        {"CREATE TABLE t (a INT) REPLACE IGNORE SELECT 1",
         "CREATE TABLE t (columns [a INT]) REPLACE | IGNORE SELECT 1"},
        {"CREATE TABLE t (a INT) SELECT 1 UNION SELECT 2",
         "CREATE TABLE t (columns [a INT]) AS SELECT [1] | UNION SELECT 2"},
        {"CREATE TABLE t (a INT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='x'",
         "CREATE TABLE t (columns [a INT]) {engine: InnoDB, character_set: utf8mb4, comment: 'x'}"},
        {"CREATE TABLE t (a INT) PARTITION BY HASH (a) PARTITIONS -1",
         "CREATE TABLE t (columns [a INT]) | PARTITION BY HASH (a) PARTITIONS -1"},
    };
    expectPrinted(print, cases);
}

TEST(CreateTable, TagsForm)
{
    // In the TAGS form the tag column list is optional, and PARTITIONS takes only a non-negative
    // whole number; a bad count fails the whole statement, unlike PARTITIONS -1 after PARTITION
    // BY. Options written after TAGS replace those before it, as in the third case, which drops
    // ENGINE. A select after TAGS is left unread.
    const PrintCase cases[] = {
        {"CREATE TABLE t (ts TIMESTAMP, v INT) TAGS (loc VARCHAR(20)) PARTITIONS 16 COMMENT = 'x'",
         "CREATE TABLE t (columns [ts TIMESTAMP, v INT]) {comment: 'x'} TAGS (columns [loc VARCHAR]) PARTITIONS 16"},
        /// Options written before TAGS stay when none follow it.
        {"CREATE TABLE t (a INT) ENGINE = InnoDB TAGS (b INT)",
         "CREATE TABLE t (columns [a INT]) {engine: InnoDB} TAGS (columns [b INT])"},
        {"CREATE TABLE t (a INT) ENGINE = InnoDB TAGS (b INT) COMMENT 'c'",
         "CREATE TABLE t (columns [a INT]) {comment: 'c'} TAGS (columns [b INT])"},
        {"CREATE TABLE t (a INT) TAGS PARTITIONS 8", "CREATE TABLE t (columns [a INT]) PARTITIONS 8"},
        {"CREATE TABLE t (a INT) TAGS", "CREATE TABLE t (columns [a INT])"},
        {"CREATE TABLE t (a INT) TAGS PARTITIONS", "<failed>"},
        {"CREATE TABLE t (a INT) TAGS (b INT", "<failed>"},
        {"CREATE TABLE t (a INT) TAGS PARTITIONS 2.5", "<failed>"},
        {"CREATE TABLE t (a INT) TAGS PARTITIONS -8", "<failed>"},
        {"CREATE TABLE t (a INT) TAGS SELECT 1", "CREATE TABLE t (columns [a INT]) | SELECT 1"},
    };
    expectPrinted(print, cases);
}

TEST(CreateTable, NameFields)
{
    struct NameCase
    {
        const char * text;
        const char * database;
        const char * table;
    };
    // An unquoted three-part name leaves both fields empty. A backquoted name containing a dot
    // stays one table name with no database.
    const NameCase cases[] = {
        {"CREATE TABLE t", "", "t"},
        {"CREATE TABLE db.t", "db", "t"},
        {"CREATE TABLE a.b.c", "", ""},
        {"CREATE TABLE `a.b`", "", "a.b"},
    };
    for (const auto & c : cases)
    {
        ASTPtr node;
        ParserCreateTableQuery rule;
        ASSERT_TRUE(parsesWhole(rule, c.text, &node)) << c.text;
        const auto & table = node->Cast<ASTCreateTable>();
        EXPECT_EQ(table._database, c.database) << c.text;
        EXPECT_EQ(table._table, c.table) << c.text;
    }
}

TEST(CreateTable, CopiesAndClones)
{
    ASTPtr node;
    ParserCreateTableQuery rule;
    ASSERT_TRUE(parsesWhole(rule,
                            "CREATE TABLE db.t (a INT, KEY k (a)) ENGINE = InnoDB PARTITION BY HASH (a) PARTITIONS 2 "
                            "TAGS (b INT) PARTITIONS 4",
                            &node));
    const std::string printed = printTree(node);
    const auto & source = node->Cast<ASTCreateTable>();

    // The copy points to the source's columns list and keeps 4 from TAGS ... PARTITIONS 4, not the
    // 2 from PARTITION BY HASH.
    ASTCreateTable copy(source);
    EXPECT_EQ(copy._columns_list.get(), source._columns_list.get());
    EXPECT_EQ(copy._td_partitions, 4u);

    // The clone prints the same tree but holds new columns, partition and tag nodes.
    ASTPtr clone = node->clone();
    const auto & cloned = clone->Cast<ASTCreateTable>();
    EXPECT_EQ(printTree(clone), printed);
    EXPECT_NE(cloned._columns_list.get(), source._columns_list.get());
    EXPECT_NE(cloned._partition_options.get(), source._partition_options.get());
    EXPECT_NE(cloned._td_tags.get(), source._td_tags.get());
}

}
