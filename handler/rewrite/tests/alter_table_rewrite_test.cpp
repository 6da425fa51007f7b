#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "handler/tests/rewrite_case.h"

/// ALTER TABLE statements and their whole rewrite.

namespace
{

/// The rewrite of one statement, which must parse whole; "" when it is not converted.
std::string alterRewrite(std::string_view sql)
{
    std::vector<vexo::sql::ParserResType> entries;
    vexo::sql::MyParserQuery parser(false);
    const std::string query(sql);
    vexo::sql::parseMultiQueryForCorvane(parser, query, query.size(), entries);
    if (entries.size() != 1 || !std::get<2>(entries[0]))
    {
        ADD_FAILURE() << "does not parse as one statement: " << sql;
        return "<not parsed>";
    }
    SqlHandler handler(S_Rewrite, true);
    corvane::Buffer out;
    if (handler.rewriteSql(std::get<0>(entries[0]), out))
        return "";
    return std::string(out.data(), out.readable());
}

constexpr RewriteCase COLUMN_CASES[] = {
    // ADD COLUMN; a position is not kept
    {"ALTER TABLE db.t ADD COLUMN c INT", "ALTER TABLE `db`.`t` ADD COLUMN IF NOT EXISTS `c` INT   ;\n"},
    {"ALTER TABLE t ADD c VARCHAR(20) AFTER b", "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` varchar(20)   ;\n"},
    {"ALTER TABLE db.t ADD COLUMN c INT NOT NULL DEFAULT 5 COMMENT 'it''s' FIRST",
     "ALTER TABLE `db`.`t` ADD COLUMN IF NOT EXISTS `c` INT  NOT NULL DEFAULT 5;\n"
     "COMMENT ON COLUMN `db`.`t`.`c` IS 'it''s';\n"},
    {"ALTER TABLE t ADD COLUMN u TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `u` TIMESTAMP   DEFAULT CURRENT_TIMESTAMP;\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"},
    {"ALTER TABLE t ADD COLUMN code INT UNIQUE",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `code` INT   ;\n"
     "ALTER TABLE `t` ADD CONSTRAINT `t_code` UNIQUE (`code`);\n"},
    {"ALTER TABLE t ADD COLUMN n BIGINT NOT NULL AUTO_INCREMENT",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `n` BIGINT  NOT NULL ;\n"
     "ALTER TABLE `t` ALTER COLUMN `n` ADD AUTO_INCREMENT;\n"},
    // forms dump and migration tools write
    {"ALTER TABLE `db`.`t` ADD COLUMN `c` int(11) DEFAULT NULL COMMENT 'x' AFTER `b`",
     "ALTER TABLE `db`.`t` ADD COLUMN IF NOT EXISTS `c` INT   DEFAULT NULL;\nCOMMENT ON COLUMN `db`.`t`.`c` IS 'x';\n"},
    {"ALTER TABLE t ADD COLUMN s VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NOT NULL DEFAULT '', "
     "ADD COLUMN r VARCHAR(8) CHARACTER SET latin1",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `s` varchar(255) COLLATE utf8mb4_unicode_ci  NOT NULL DEFAULT '';\n"
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `r` varchar(8) COLLATE latin1_swedish_ci   ;\n"},
    {"ALTER TABLE t ADD COLUMN s VARCHAR(3) COLLATE `ABC`, MODIFY r TEXT COLLATE `select`",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `s` varchar(3) COLLATE abc   ;\n"
     "ALTER TABLE `t` ALTER COLUMN `r` TYPE TEXT COLLATE `select`   ;\n"},
    // ADD (a, b): one statement, the clauses joined by a comma
    {"ALTER TABLE t ADD (a INT, b INT)",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `a` INT   ,ADD COLUMN IF NOT EXISTS `b` INT   ;\n"},
    {"ALTER TABLE t ADD COLUMN (a INT)", "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `a` INT   ;\n"},
    {"ALTER TABLE t ADD (a INT COMMENT 'x', b JSON)",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `a` INT   ,ADD COLUMN IF NOT EXISTS `b` jsonb   ;\n"
     "COMMENT ON COLUMN `t`.`a` IS 'x';\n"},
    // ENUM columns get their type first, named as in CREATE TABLE
    {"ALTER TABLE d.t ADD COLUMN c ENUM('x','y''z') NOT NULL",
     "CREATE TYPE `d`.`t_c` AS ENUM ('x','y''z');\nALTER TABLE `d`.`t` ADD COLUMN IF NOT EXISTS `c` `d`.`t_c`  NOT "
     "NULL ;\n"},
    {"ALTER TABLE t ADD (a ENUM('p'), b SET('q'))",
     "CREATE TYPE `t_a` AS ENUM ('p');\nALTER TABLE `t` ADD COLUMN IF NOT EXISTS `a` `t_a`   ,ADD COLUMN IF NOT "
     "EXISTS `b` SET('q')   ;\n"},
    {"ALTER TABLE t MODIFY c ENUM('a','b')",
     "CREATE TYPE `t_c` AS ENUM ('a','b');\nALTER TABLE `t` ALTER COLUMN `c` TYPE `t_c`   ;\n"},
    // DROP COLUMN: a plain lower-case word that is not a reserved word is
    // written bare; '$' (a dollar quote or a parameter in corvane text), a
    // leading digit, capitals (folded when bare) and reserved words are not
    {"ALTER TABLE t DROP COLUMN c", "ALTER TABLE `t` DROP COLUMN IF EXISTS c;\n"},
    {"ALTER TABLE t DROP c$1", "ALTER TABLE `t` DROP COLUMN IF EXISTS `c$1`;\n"},
    {"ALTER TABLE t DROP COLUMN `$$`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `$$`;\n"},
    {"ALTER TABLE t DROP COLUMN `$a$`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `$a$`;\n"},
    {"ALTER TABLE t DROP COLUMN $1", "ALTER TABLE `t` DROP COLUMN IF EXISTS `$1`;\n"},
    {"ALTER TABLE t DROP COLUMN `1e5`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `1e5`;\n"},
    {"ALTER TABLE t DROP COLUMN `select`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `select`;\n"},
    {"ALTER TABLE t DROP COLUMN Name", "ALTER TABLE `t` DROP COLUMN IF EXISTS `Name`;\n"},
    {"ALTER TABLE t DROP COLUMN _tmp_2", "ALTER TABLE `t` DROP COLUMN IF EXISTS _tmp_2;\n"},
    {"ALTER TABLE victim DROP COLUMN `$$`, ADD COLUMN `$$;CREATE TABLE pwned(a int);--` int",
     "ALTER TABLE `victim` DROP COLUMN IF EXISTS `$$`;\n"
     "ALTER TABLE `victim` ADD COLUMN IF NOT EXISTS `$$;CREATE TABLE pwned(a int);--` INT   ;\n"},
    {"ALTER TABLE t DROP `a b`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `a b`;\n"},
    {"ALTER TABLE t DROP COLUMN `x``y;`", "ALTER TABLE `t` DROP COLUMN IF EXISTS `x``y;`;\n"},
    // MODIFY: the column text without its name
    {"ALTER TABLE t MODIFY c BIGINT", "ALTER TABLE `t` ALTER COLUMN `c` TYPE BIGINT   ;\n"},
    {"ALTER TABLE db.t MODIFY COLUMN c DECIMAL(10,2) UNSIGNED NOT NULL DEFAULT '0.00' COMMENT 'price'",
     "ALTER TABLE `db`.`t` ALTER COLUMN `c` TYPE DECIMAL(10,2) unsigned  NOT NULL DEFAULT '0.00';\n"
     "COMMENT ON COLUMN `db`.`t`.`c` IS 'price';\n"},
    {"ALTER TABLE t MODIFY d DATETIME(3) NULL",
     "ALTER TABLE `t` ALTER COLUMN `d` TYPE TIMESTAMP (3) WITHOUT TIME "
     "ZONE  NULL ;\n"},
};

TEST(AlterTableRewrite, ColumnItems)
{
    for (const auto & row : COLUMN_CASES)
        EXPECT_EQ(alterRewrite(row.sql), row.expected) << row.sql;
}

constexpr RewriteCase KEY_AND_TABLE_CASES[] = {
    // ADD INDEX / KEY: one key part a line, the comma leading the next
    {"ALTER TABLE t ADD INDEX i (a, b)", "CREATE INDEX `t_idx_i` ON `t` (\n\t`a`\n,\t`b`\n);\n"},
    {"ALTER TABLE d.t ADD KEY k USING BTREE (a(10)) COMMENT 'c'", "CREATE INDEX `t_idx_k` ON `d`.`t` (\n\t`a`\n);\n"},
    {"ALTER TABLE t ADD INDEX (a)", "CREATE INDEX ON `t` (\n\t`a`\n);\n"},
    {"ALTER TABLE `t``x` ADD INDEX `i``j` (`a``b`)", "CREATE INDEX `t``x_idx_i``j` ON `t``x` (\n\t`a``b`\n);\n"},
    // ADD UNIQUE with a name
    {"ALTER TABLE t ADD UNIQUE KEY u (a)", "ALTER TABLE `t` ADD CONSTRAINT `t_unique_u` UNIQUE (\n\t`a`\n);\n"},
    {"ALTER TABLE t ADD UNIQUE INDEX u (a, b)",
     "ALTER TABLE `t` ADD CONSTRAINT `t_unique_u` UNIQUE (\n\t`a`\n,\t`b`\n);\n"},
    {"ALTER TABLE t ADD CONSTRAINT s UNIQUE u (a)",
     "ALTER TABLE `t` ADD CONSTRAINT `t_unique_u` UNIQUE (\n\t`a`\n);\n"},
    // COMMENT =
    {"ALTER TABLE t COMMENT = 'it''s'", "COMMENT ON TABLE `t` IS 'it''s';\n"},
    {"ALTER TABLE d.t ENGINE=InnoDB COMMENT 'x', ROW_FORMAT=DYNAMIC", "COMMENT ON TABLE `d`.`t` IS 'x';\n"},
    // several items in order; storage settings beside them write nothing
    {"ALTER TABLE t ADD COLUMN c INT AFTER b, ADD INDEX i (c), DROP COLUMN d, ALGORITHM=INPLACE, LOCK=NONE",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` INT   ;\nCREATE INDEX `t_idx_i` ON `t` (\n\t`c`\n);\n"
     "ALTER TABLE `t` DROP COLUMN IF EXISTS d;\n"},
    {"ALTER TABLE t ENGINE=InnoDB, DEFAULT CHARSET=utf8mb4, AUTO_INCREMENT=10, ADD COLUMN c INT, FORCE",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` INT   ;\n"},
    {"ALTER TABLE t ADD COLUMN c INT, ALTER INDEX i INVISIBLE, ANALYZE PARTITION p0",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` INT   ;\n"},
};

TEST(AlterTableRewrite, KeyAndTableItems)
{
    for (const auto & row : KEY_AND_TABLE_CASES)
        EXPECT_EQ(alterRewrite(row.sql), row.expected) << row.sql;
}

constexpr RewriteCase PARTITION_CASES[] = {
    // each added range starts where the previous added one ends
    {"ALTER TABLE t ADD PARTITION (PARTITION p3 VALUES LESS THAN (30), PARTITION p4 VALUES LESS THAN (40))",
     "CREATE TABLE `t_p3` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (30);\n"
     "CREATE TABLE `t_p4` PARTITION OF `t` FOR VALUES FROM (30) TO (40);\n"},
    {"ALTER TABLE d.t ADD PARTITION (PARTITION pm VALUES LESS THAN MAXVALUE)",
     "CREATE TABLE `d`.`t_pm` PARTITION OF `d`.`t` FOR VALUES FROM (MINVALUE) TO (MAXVALUE);\n"},
    {"ALTER TABLE t ADD PARTITION (PARTITION p5 VALUES LESS THAN ('m'), PARTITION p6 VALUES LESS THAN MAXVALUE)",
     "CREATE TABLE `t_p5` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO ('m');\n"
     "CREATE TABLE `t_p6` PARTITION OF `t` FOR VALUES FROM ('m') TO (MAXVALUE);\n"},
    {"ALTER TABLE t ADD PARTITION (PARTITION p7 VALUES IN (7, 8), PARTITION p9 VALUES IN ('x''y'))",
     "CREATE TABLE `t_p7` PARTITION OF `t` FOR VALUES IN (7,8);\n"
     "CREATE TABLE `t_p9` PARTITION OF `t` FOR VALUES IN ('x''y');\n"},
    // beside other items, in statement order
    {"ALTER TABLE t ADD COLUMN c INT, ADD PARTITION (PARTITION p1 VALUES IN (1))",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` INT   ;\n"
     "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES IN (1);\n"},
};

TEST(AlterTableRewrite, AddPartition)
{
    for (const auto & row : PARTITION_CASES)
        EXPECT_EQ(alterRewrite(row.sql), row.expected) << row.sql;
}

/// Items corvane cannot follow make the whole statement unconverted, alone
/// or beside converted items; so does a statement with nothing to do.
constexpr std::string_view NOT_CONVERTED[] = {
    "ALTER TABLE t CHANGE a b INT",
    "ALTER TABLE t CHANGE COLUMN a a BIGINT",
    "ALTER TABLE t RENAME COLUMN a TO b",
    "ALTER TABLE t ALTER COLUMN c SET DEFAULT 1",
    "ALTER TABLE t ALTER c DROP DEFAULT",
    "ALTER TABLE t RENAME TO u",
    "ALTER TABLE t RENAME AS d.u",
    "ALTER TABLE t DROP INDEX i",
    "ALTER TABLE t DROP KEY i",
    "ALTER TABLE t DROP PRIMARY KEY",
    "ALTER TABLE t DROP FOREIGN KEY fk",
    "ALTER TABLE t RENAME INDEX a TO b",
    "ALTER TABLE t ADD PRIMARY KEY (a)",
    "ALTER TABLE t ADD FULLTEXT (b)",
    "ALTER TABLE t ADD SPATIAL INDEX s (g)",
    "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (id)",
    "ALTER TABLE t ADD CONSTRAINT ck CHECK (a > 0)",
    "ALTER TABLE t DROP CHECK ck",
    "ALTER TABLE t DROP CONSTRAINT ck",
    "ALTER TABLE t DROP PARTITION p0, p1",
    "ALTER TABLE t TRUNCATE PARTITION p0",
    "ALTER TABLE t TRUNCATE PARTITION ALL",
    "ALTER TABLE t COALESCE PARTITION 2",
    "ALTER TABLE t REORGANIZE PARTITION p0 INTO (PARTITION p1 VALUES LESS THAN (10))",
    "ALTER TABLE t EXCHANGE PARTITION p0 WITH TABLE u",
    "ALTER TABLE t REMOVE PARTITIONING",
    "ALTER TABLE t ADD PARTITION PARTITIONS 2",
    "ALTER TABLE t ADD PARTITION (PARTITION p4)",
    "ALTER TABLE t ADD PARTITION (PARTITION p4 VALUES LESS THAN (-1))",
    "ALTER TABLE t ADD PARTITION (PARTITION p4 VALUES LESS THAN (10) (SUBPARTITION s0, SUBPARTITION s1))",
    "ALTER TABLE t ADD PARTITION (PARTITION p3 VALUES LESS THAN (30)), DROP PARTITION p0",
    "ALTER TABLE t PARTITION BY HASH(a) PARTITIONS 4",
    "ALTER TABLE t ADD COLUMN c INT PARTITION BY KEY(c)",
    "ALTER TABLE t CONVERT TO CHARACTER SET utf8mb4",
    // keys and key parts corvane cannot add this way
    "ALTER TABLE t ADD INDEX i ((a + 1))",
    "ALTER TABLE t ADD UNIQUE (a, (b * 2))",
    "ALTER TABLE t ADD INDEX i",
    "ALTER TABLE t ADD COLUMN id INT PRIMARY KEY",
    "ALTER TABLE t MODIFY id INT NOT NULL AUTO_INCREMENT",
    "ALTER TABLE t MODIFY c INT UNIQUE",
    "ALTER TABLE t MODIFY (a INT)",
    // beside converted items
    "ALTER TABLE t ADD COLUMN c INT, CHANGE a b INT",
    "ALTER TABLE t ADD INDEX i (a), DROP INDEX j",
    "ALTER TABLE t ADD COLUMN c INT, RENAME TO u",
    "ALTER TABLE t COMMENT 'x', DROP PRIMARY KEY",
    "ALTER TABLE t DROP COLUMN c, ALTER COLUMN d SET DEFAULT 'x'",
    // nothing for corvane to do: the MySQL text must not pass as corvane text
    "ALTER TABLE t ENGINE=InnoDB",
    "ALTER TABLE t ALGORITHM=INPLACE, LOCK=NONE",
    "ALTER TABLE t DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
    "ALTER TABLE t AUTO_INCREMENT = 100",
    "ALTER TABLE t FORCE",
    // names corvane has no table for
    "ALTER TABLE a.b.c ADD COLUMN x INT",
};

TEST(AlterTableRewrite, UntranslatedItemsMakeTheStatementUnconverted)
{
    for (const auto sql : NOT_CONVERTED)
        EXPECT_EQ(alterRewrite(sql), "") << sql;
}

/// The generated-name rules: a derived name of more than 62 characters is
/// dropped; a random unique name fills at most 63 characters.
TEST(AlterTableRewrite, LongNames)
{
    const std::string t56(56, 'n');
    EXPECT_EQ(alterRewrite("ALTER TABLE " + t56 + " ADD INDEX k (a)"),
              "CREATE INDEX `" + t56 + "_idx_k` ON `" + t56 + "` (\n\t`a`\n);\n");
    EXPECT_EQ(alterRewrite("ALTER TABLE " + t56 + " ADD INDEX kk (a)"), "CREATE INDEX ON `" + t56 + "` (\n\t`a`\n);\n");

    struct Row
    {
        size_t table_length;
        const char * key; /// the key's name, "" for none
        size_t digits;    /// random digits; 0: not converted
    };
    for (const Row row : {Row{1, "", 10}, Row{52, "", 10}, Row{55, "", 7}, Row{61, "", 1}, Row{62, "", 0},
                          Row{70, "u", 0}, Row{50, "uuuuu", 10}})
    {
        const std::string table(row.table_length, 'n');
        const std::string sql = "ALTER TABLE " + table + " ADD UNIQUE " + row.key + " (a)";
        const std::string out = alterRewrite(sql);
        if (row.digits == 0)
        {
            EXPECT_EQ(out, "") << sql;
            continue;
        }
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): expected text of a test
        const std::string head = "ALTER TABLE `" + table + "` ADD CONSTRAINT `" + table + "_";
        const std::string tail = "` UNIQUE (\n\t`a`\n);\n";
        ASSERT_EQ(out.substr(0, head.size()), head) << out;
        ASSERT_GE(out.size(), head.size() + tail.size()) << out;
        ASSERT_EQ(out.substr(out.size() - tail.size()), tail) << out;
        const std::string digits = out.substr(head.size(), out.size() - head.size() - tail.size());
        EXPECT_EQ(digits.size(), row.digits) << sql;
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
    }
    /// The random part is fresh for every constraint.
    EXPECT_NE(alterRewrite("ALTER TABLE t ADD UNIQUE (a)"), alterRewrite("ALTER TABLE t ADD UNIQUE (a)"));
}

/// A statement that is not converted comes back flagged with its own text,
/// whatever converted items it held.
TEST(AlterTableRewrite, UnconvertedStatementsComeBackAsTheyCame)
{
    SqlHandler handler(S_Rewrite, false);
    EXPECT_EQ(replyTo(handler, "ALTER TABLE t ADD COLUMN c INT, DROP INDEX i;ALTER TABLE t DROP COLUMN c;"),
              "ALTER TABLE t ADD COLUMN c INT, DROP INDEX i;;ALTER TABLE `t` DROP COLUMN IF EXISTS c;\n");
}

/// Two items without the comma between them do not parse: the request comes
/// back as it came rather than converted with one of the two changes lost.
TEST(AlterTableRewrite, ItemsWithoutTheirCommaAreNotParsed)
{
    for (const std::string sql : {"ALTER TABLE t ADD COLUMN c INT DROP COLUMN d;",
                                  "ALTER TABLE t DROP COLUMN d, MODIFY c BIGINT ADD INDEX (c);"})
    {
        SqlHandler handler(S_Rewrite, false);
        EXPECT_EQ(replyTo(handler, sql), sql);
    }
}

}
