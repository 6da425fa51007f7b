#include <gtest/gtest.h>

#include <string>

#include "handler/rewrite/corvane_text.h"
#include "handler/tests/rewrite_case.h"

/// CREATE DATABASE and CREATE TABLE statements and their whole rewrite.

namespace
{

constexpr RewriteCase CREATE_CASES[] = {
    {"CREATE SCHEMA IF NOT EXISTS s", "CREATE SCHEMA IF NOT EXISTS `s`;"},
    {"CREATE DATABASE d CHARACTER SET utf8mb4", "CREATE DATABASE `d`;"},
    {"CREATE DATABASE `a``b`", "CREATE DATABASE `a``b`;"},
    {"CREATE TABLE t (a INT)", "CREATE TABLE `t` (\t\n\t`a` INT   \n);\n"},
    {"CREATE TEMPORARY TABLE IF NOT EXISTS db1.t1 (a INT, b INT) ENGINE=InnoDB",
     "CREATE TEMPORARY TABLE IF NOT EXISTS `db1`.`t1` (\t\n\t`a` INT   ,\n\t`b` INT   \n);\n"},
    // primary keys: table level wins over column level
    {"CREATE TABLE t (a INT, b INT, PRIMARY KEY (a, b))",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\t`b` INT   ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`a`, `b`)\n);\n"},
    {"CREATE TABLE t (id INT PRIMARY KEY)",
     "CREATE TABLE `t` (\t\n\t`id` INT   ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`id`)\n);\n"},
    {"CREATE TABLE t (id INT PRIMARY KEY, b INT, PRIMARY KEY (b))",
     "CREATE TABLE `t` (\t\n\t`id` INT   ,\n\t`b` INT   ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`b`)\n);\n"},
    {"CREATE TABLE t (PRIMARY KEY (a))", "CREATE TABLE `t` (\t\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`a`)\n);\n"},
    // WITH items, comments, auto-increment, ON UPDATE
    {"CREATE TABLE t (a INT) ENGINE=rocksdb SHARD=4",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n) WITH (ENGINE=rocksdb, SHARD=4);\n"},
    {"CREATE TABLE t (a INT) ENGINE=RocksDB COLUMN_FAMILY='c''f' TABLE_PATH='/p' TABLEGROUP='g'",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n) WITH (ENGINE=RocksDB, COLUMN_FAMILY='c''f', TABLE_PATH='/p', "
     "TABLEGROUP='g');\n"},
    {"CREATE TABLE t (a INT COMMENT 'it''s') COMMENT='tab''le'",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n);\nCOMMENT ON COLUMN `t`.`a` IS 'it''s';\n"
     "COMMENT ON TABLE `t` IS 'tab''le';\n"},
    {"CREATE TABLE t (id BIGINT NOT NULL AUTO_INCREMENT, PRIMARY KEY (id)) AUTO_INCREMENT=100",
     "CREATE TABLE `t` (\t\n\t`id` BIGINT  NOT NULL ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`id`)\n);\n"
     "ALTER TABLE `t` ALTER COLUMN `id` ADD AUTO_INCREMENT (START WITH 100);\n"},
    {"CREATE TABLE d.t (id INT AUTO_INCREMENT)",
     "CREATE TABLE `d`.`t` (\t\n\t`id` INT   \n);\nALTER TABLE `d`.`t` ALTER COLUMN `id` ADD AUTO_INCREMENT;\n"},
    {"CREATE TABLE t (u TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE current_timestamp)",
     "CREATE TABLE `t` (\t\n\t`u` TIMESTAMP   DEFAULT CURRENT_TIMESTAMP\n);\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"},
    // enumerations
    {"CREATE TABLE d.t (c ENUM('x','y''z') NOT NULL)",
     "CREATE TYPE `d`.`t_c` AS ENUM ('x','y''z');\nCREATE TABLE `d`.`t` (\t\n\t`c` `d`.`t_c`  NOT NULL \n);\n"},
    // indexes and unique constraints
    {"CREATE TABLE t (a INT, b VARCHAR(20), KEY k (a), INDEX (a(10), b))",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\t`b` varchar(20)   \n);\n"
     "CREATE INDEX `t_idx_k` ON `t` (\n\t`a`);\nCREATE INDEX ON `t` (\n\tleft(`a`, 10),\n\t`b`);\n"},
    {"CREATE TABLE t (a INT UNIQUE, b INT, UNIQUE KEY u (b))",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\t`b` INT   \n);\nALTER TABLE `t` ADD CONSTRAINT `t_unique_u` UNIQUE "
     "(\n\t`b`);\n"
     "ALTER TABLE `t` ADD CONSTRAINT `t_a` UNIQUE (`a`);\n"},
    // the constraints of columns declared UNIQUE share one line
    {"CREATE TABLE t (a INT UNIQUE, b INT UNIQUE)",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\t`b` INT   \n);\n"
     "ALTER TABLE `t` ADD CONSTRAINT `t_a` UNIQUE (`a`);ALTER TABLE `t` ADD CONSTRAINT `t_b` UNIQUE (`b`);\n"},
    {"CREATE TABLE t (a TEXT, FULLTEXT KEY f (a), b INT, FOREIGN KEY (b) REFERENCES p (id))",
     "CREATE TABLE `t` (\t\n\t`a` TEXT   ,\n\t`b` INT   \n);\n"},
    {"CREATE TABLE t (a INT, KEY ((a + 1)))", ""},
    // LIKE, no column list
    {"CREATE TABLE b LIKE db.a", "CREATE TABLE `b` (\t\nLIKE `db`.`a`);"},
    {"CREATE TABLE b LIKE a", "CREATE TABLE `b` (\t\nLIKE `a`);"},
    // a name of three parts names no table corvane knows: cutting it would copy another table
    {"CREATE TABLE b LIKE x.db.a", ""},
    {"CREATE TABLE t AS SELECT 1", ""},
    // hostile names and values
    {"CREATE TABLE `x``y`.`t``1` (`c``d` ENUM('a') COMMENT 'q''r', KEY `k``` (`c``d`))",
     "CREATE TYPE `x``y`.`t``1_c``d` AS ENUM ('a');\nCREATE TABLE `x``y`.`t``1` (\t\n\t`c``d` `x``y`.`t``1_c``d`   "
     "\n);\n"
     "CREATE INDEX `t``1_idx_k``` ON `x``y`.`t``1` (\n\t`c``d`);\nCOMMENT ON COLUMN `x``y`.`t``1`.`c``d` IS 'q''r';\n"},
    {"CREATE TABLE t (a VARCHAR(3) DEFAULT 'x\\'); DROP TABLE y; --')",
     "CREATE TABLE `t` (\t\n\t`a` varchar(3)   DEFAULT 'x''); DROP TABLE y; --'\n);\n"},
    {"CREATE TABLE t (a VARCHAR(3)) COLLATE=`bin x`",
     "CREATE TABLE `t` (\t\n\t`a` varchar(3) COLLATE `bin x`   \n);\n"},
    {"CREATE TABLE t (a VARCHAR(3)) DEFAULT CHARSET=`utf8 x`", "CREATE TABLE `t` (\t\n\t`a` varchar(3)   \n);\n"},
    {"CREATE TABLE t (a INT) DEFAULT CHARSET=`utf8 x`", "CREATE TABLE `t` (\t\n\t`a` INT   \n);\n"},
};

TEST(CreateTableRewrite, StatementsToCorvaneText)
{
    for (const auto & row : CREATE_CASES)
        EXPECT_EQ(rewriteOrEmpty(row.sql), row.expected) << row.sql;
}

constexpr RewriteCase TAG_CASES[] = {
    {"CREATE TABLE t (ts TIMESTAMP, c CHAR(4), v VARBINARY(8)) TAGS (loc VARCHAR(8), dev INT) PARTITIONS 0",
     "CREATE TABLE `t` (\t\n\t`ts` DATETIME(6)   ,\n\t`c` char(4)   ,\n\t`v` varchar(8) collate `binary`   \n,\n"
     "\t`loc` char(8)   ,\n\t`dev` INT   \n) PARTITION BY HASH(`loc`,`dev`) partitions 64;\n"},
    {"CREATE TABLE t (a INT) TAGS (g INT) PARTITIONS 8 ENGINE=rocksdb",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n,\n\t`g` INT   \n) PARTITION BY HASH(`g`) partitions 8 WITH "
     "(ENGINE=rocksdb);\n"},
    {"CREATE TABLE t (a INT)", "CREATE TABLE `t` (\t\n\t`a` INT   \n);\n"},
    {"CREATE TABLE t (a INT PRIMARY KEY)",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`a`)\n);\n"},
    {"CREATE TABLE t (a INT, PRIMARY KEY (a)) TAGS (g INT)",
     "CREATE TABLE `t` (\t\n\t`a` INT   ,\n\tCONSTRAINT `t_pkey` PRIMARY KEY (`a`)\n,\n\t`g` INT   \n"
     ") PARTITION BY HASH(`g`) partitions 64;\n"},
};

TEST(CreateTableRewrite, TagFlavour)
{
    for (const auto & row : TAG_CASES)
        EXPECT_EQ(rewriteOrEmpty(row.sql, 't'), row.expected) << row.sql;
    /// The ordinary flavour ignores the tags.
    EXPECT_EQ(rewriteOrEmpty("CREATE TABLE t (a INT) TAGS (g INT)"), "CREATE TABLE `t` (\t\n\t`a` INT   \n);\n");
}

/// Unnamed unique keys get the table name, "_" and random digits, at most 63 characters.
TEST(CreateTableRewrite, GeneratedUniqueNames)
{
    struct Row
    {
        size_t table_length;
        size_t digits; /// 0: not converted
    };
    for (const Row row : {Row{1, 10}, Row{53, 9}, Row{61, 1}, Row{62, 0}})
    {
        const std::string table(row.table_length, 'n');
        const auto out = rewriteOne("CREATE TABLE " + table + " (a INT, UNIQUE KEY (a))");
        if (row.digits == 0)
        {
            EXPECT_FALSE(out.has_value()) << row.table_length;
            continue;
        }
        ASSERT_TRUE(out.has_value()) << table;
        const std::string head = "ADD CONSTRAINT `" + table + "_";
        const size_t at = out->find(head);
        ASSERT_NE(at, std::string::npos) << *out;
        const size_t end = out->find("` UNIQUE", at);
        ASSERT_NE(end, std::string::npos) << *out;
        const std::string digits = out->substr(at + head.size(), end - at - head.size());
        EXPECT_EQ(digits.size(), row.digits) << row.table_length;
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
    }
    /// A named key whose derived name is too long gets a generated one; a plain key loses its name.
    const std::string table(50, 'n');
    const auto out
        = rewriteOne("CREATE TABLE " + table + " (a INT, UNIQUE KEY uuuuuuuuuuuu (a), KEY kkkkkkkkkkkkkk (a))");
    ASSERT_TRUE(out.has_value());
    EXPECT_NE(out->find("CREATE INDEX ON `" + table + "` ("), std::string::npos) << *out;
    EXPECT_EQ(out->find("_unique_"), std::string::npos) << *out;
}

/// `text` with each "{n}" replaced by n times the letter 'a' (n in decimal).
std::string withLongNames(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const size_t end = text.find('}', i);
        if (text[i] != '{' || end == std::string_view::npos)
        {
            out += text[i];
            continue;
        }
        out.append(std::stoul(std::string(text.substr(i + 1, end - i - 1))), 'a');
        i = end;
    }
    return out;
}

/// Generated names (enumeration types, primary-key and column UNIQUE
/// constraints, child tables) of more than 63 bytes are never written:
/// corvane would cut them, and two names that differ only past the cut
/// would become one. The statement is not converted; up to 63 bytes it is.
TEST(CreateTableRewrite, GeneratedNamesFitInCorvaneNames)
{
    const struct
    {
        std::string_view sql;
        bool converted;
    } rows[] = {
        // enumeration types: table name, "_", column name
        {"CREATE TABLE t ({61}1 ENUM('x','y'), {61}2 ENUM('p','q'))", false},
        {"CREATE TABLE t ({60}1 ENUM('x','y'), {60}2 ENUM('p','q'))", true},
        {"CREATE TABLE d.{63} (c ENUM('x'))", false}, /// cut, it would meet the table's own row type
        {"CREATE TABLE d.{63} (c INT)", true},
        {"CREATE TABLE d.{31} (c{30} ENUM('x'))", true},
        {"CREATE TABLE d.{31} (c{31} ENUM('x'))", false},
        {"ALTER TABLE {31} ADD COLUMN c{30} ENUM('x')", true},
        {"ALTER TABLE {31} ADD COLUMN c{31} ENUM('x')", false},
        {"ALTER TABLE d.{31} ADD (a INT, c{31} ENUM('x'))", false},
        {"ALTER TABLE {31} MODIFY c{31} ENUM('x')", false},
        // primary-key constraints: table name and "_pkey"
        {"CREATE TABLE {58} (a INT PRIMARY KEY)", true},
        {"CREATE TABLE {59} (a INT PRIMARY KEY)", false},
        {"CREATE TABLE {59} (a INT, PRIMARY KEY (a))", false},
        {"CREATE TABLE {59} (a INT)", true},
        // column UNIQUE constraints: table name, "_", column name
        {"CREATE TABLE t (c{60} INT UNIQUE)", true},
        {"CREATE TABLE t (c{61} INT UNIQUE)", false},
        {"ALTER TABLE t ADD COLUMN c{61} INT UNIQUE", false},
        {"ALTER TABLE t ADD COLUMN c{61} INT", true},
    };
    for (const auto & row : rows)
    {
        const std::string sql = withLongNames(row.sql);
        EXPECT_EQ(rewriteOne(sql).has_value(), row.converted) << sql;
    }
    /// The same in the tag flavour, where a tag column names its type too.
    EXPECT_FALSE(rewriteOne(withLongNames("CREATE TABLE t (a INT) TAGS (c{62} ENUM('x'))"), 't').has_value());
    EXPECT_TRUE(rewriteOne(withLongNames("CREATE TABLE t (a INT) TAGS (c{60} ENUM('x'))"), 't').has_value());
}

/// A bare name in DEFAULT is a current-time keyword or a column; only a
/// double-quoted "text" is a string. A default that names a column has no
/// corvane form: the statement is not converted, whatever its path.
constexpr RewriteCase DEFAULT_NAME_CASES[] = {
    {"CREATE TABLE t (a INT, b INT DEFAULT a)", ""},
    {"CREATE TABLE t (a INT, b INT DEFAULT `a`)", ""},
    {"CREATE TABLE t (a INT, b INT DEFAULT t.a)", ""},
    {"CREATE TABLE t (now INT, b INT DEFAULT now)", ""},
    {"CREATE TABLE t (u TIMESTAMP DEFAULT `CURRENT_TIMESTAMP`)", ""},
    {"CREATE TABLE t (c TIME DEFAULT CURRENT_TIME, d DATE DEFAULT current_date)",
     "CREATE TABLE `t` (\t\n\t`c` TIME   DEFAULT CURRENT_TIME,\n\t`d` DATE   DEFAULT CURRENT_DATE\n);\n"},
    {"CREATE TABLE t (c TIME(3) DEFAULT CURRENT_TIME(3), d DATE DEFAULT CURRENT_DATE())",
     "CREATE TABLE `t` (\t\n\t`c` TIME(3)   DEFAULT CURRENT_TIME(3),\n\t`d` DATE   DEFAULT CURRENT_DATE\n);\n"},
    {"CREATE TABLE t (d DATE DEFAULT CURRENT_DATE(3))", ""},
    // LOCALTIME is NOW() in MySQL but a time of day in corvane: it becomes CURRENT_TIMESTAMP
    {"CREATE TABLE t (a DATETIME DEFAULT localtime, b DATETIME(2) DEFAULT LOCALTIMESTAMP(2))",
     "CREATE TABLE `t` (\t\n\t`a` TIMESTAMP WITHOUT TIME ZONE   DEFAULT CURRENT_TIMESTAMP,\n"
     "\t`b` TIMESTAMP (2) WITHOUT TIME ZONE   DEFAULT LOCALTIMESTAMP(2)\n);\n"},
    {"CREATE TABLE t1 (c DATETIME(2) DEFAULT LOCALTIME(2), d DATETIME DEFAULT LocalTime())",
     "CREATE TABLE `t1` (\t\n\t`c` TIMESTAMP (2) WITHOUT TIME ZONE   DEFAULT CURRENT_TIMESTAMP(2),\n"
     "\t`d` TIMESTAMP WITHOUT TIME ZONE   DEFAULT CURRENT_TIMESTAMP\n);\n"},
    {"CREATE TABLE t (u TIMESTAMP(2) DEFAULT LOCALTIME(2) ON UPDATE LOCALTIME(2), v DATETIME ON UPDATE localtime)",
     "CREATE TABLE `t` (\t\n\t`u` TIMESTAMP(2)   DEFAULT CURRENT_TIMESTAMP(2),\n"
     "\t`v` TIMESTAMP WITHOUT TIME ZONE   \n);\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"
     "ALTER TABLE `t` ALTER COLUMN `v` SET (on_update_current_timestamp = true);\n"},
    {"ALTER TABLE t ADD COLUMN c DATETIME(2) DEFAULT LOCALTIME(2)",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` TIMESTAMP (2) WITHOUT TIME ZONE   DEFAULT CURRENT_TIMESTAMP(2);\n"},
    {"ALTER TABLE t ADD (c INT, d DATETIME DEFAULT LOCALTIME)",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `c` INT   ,ADD COLUMN IF NOT EXISTS `d` TIMESTAMP WITHOUT TIME ZONE   "
     "DEFAULT CURRENT_TIMESTAMP;\n"},
    {"ALTER TABLE t MODIFY u TIMESTAMP DEFAULT localtime ON UPDATE LOCALTIME",
     "ALTER TABLE `t` ALTER COLUMN `u` TYPE TIMESTAMP   DEFAULT CURRENT_TIMESTAMP;\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"},
    {"CREATE TABLE t (a VARCHAR(20) DEFAULT \"CURRENT_DATE\", b VARCHAR(5) DEFAULT \"it's\", "
     "c VARCHAR(5) DEFAULT \"x\"\"y\")",
     "CREATE TABLE `t` (\t\n\t`a` varchar(20)   DEFAULT 'CURRENT_DATE',\n\t`b` varchar(5)   DEFAULT 'it''s',\n"
     "\t`c` varchar(5)   DEFAULT 'x\"y'\n);\n"},
    {"CREATE TABLE t (a VARCHAR(5) DEFAULT \"NULL\")", "CREATE TABLE `t` (\t\n\t`a` varchar(5)   DEFAULT 'NULL'\n);\n"},
    {"CREATE TABLE t (a VARCHAR(5) DEFAULT \"x\\0y\")", ""},
    // ON UPDATE: only the bare keyword or a call is the current timestamp
    {"CREATE TABLE t (u DATETIME(3) ON UPDATE LOCALTIMESTAMP(3))",
     "CREATE TABLE `t` (\t\n\t`u` TIMESTAMP (3) WITHOUT TIME ZONE   \n);\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"},
    {"CREATE TABLE t (u TIMESTAMP ON UPDATE `CURRENT_TIMESTAMP`)", "CREATE TABLE `t` (\t\n\t`u` TIMESTAMP   \n);\n"},
    // the ALTER TABLE paths write the column text the same way
    {"ALTER TABLE t ADD COLUMN b INT DEFAULT a", ""},
    {"ALTER TABLE t ADD (c INT, b INT DEFAULT a)", ""},
    {"ALTER TABLE t MODIFY b INT DEFAULT `a`", ""},
    {"ALTER TABLE t CHANGE b b INT DEFAULT a", ""},
    {"ALTER TABLE t ALTER COLUMN b SET DEFAULT a", ""},
    {"ALTER TABLE t ADD COLUMN d DATE DEFAULT CURRENT_DATE",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `d` DATE   DEFAULT CURRENT_DATE;\n"},
    {"ALTER TABLE t MODIFY c TIME DEFAULT CURRENT_TIME",
     "ALTER TABLE `t` ALTER COLUMN `c` TYPE TIME   DEFAULT CURRENT_TIME;\n"},
    {"ALTER TABLE t MODIFY c VARCHAR(9) DEFAULT \"a\"",
     "ALTER TABLE `t` ALTER COLUMN `c` TYPE varchar(9)   DEFAULT 'a';\n"},
};

TEST(CreateTableRewrite, DefaultNames)
{
    for (const auto & row : DEFAULT_NAME_CASES)
        EXPECT_EQ(rewriteOrEmpty(row.sql), row.expected) << row.sql;
}

TEST(CreateTableRewrite, RandomString)
{
    const std::string text = corvane::random_string();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(text[12], '4');
}

}
