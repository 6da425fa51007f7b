#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "handler/rewrite/generated_names.h"
#include "handler/tests/rewrite_case.h"

/// The names one statement makes up (enumeration types, constraints,
/// indexes, child tables) never meet: corvane would refuse the statement,
/// or take the second object for the first.

namespace
{

/// Two generated names of one statement that are one in a namespace of
/// corvane make the statement not converted; names that only look alike,
/// or share no namespace (a type and an index), change nothing.
TEST(GeneratedNamesRewrite, NamesThatMeetAreNotConverted)
{
    const struct
    {
        std::string_view sql;
        bool converted;
    } rows[] = {
        // an enumeration type against a child table's row type
        {"CREATE TABLE t (c ENUM('x'), a INT) PARTITION BY LIST(a) (PARTITION c VALUES IN (1))", false},
        {"CREATE TABLE d.t (c ENUM('x'), a INT) PARTITION BY RANGE(a) (PARTITION c VALUES LESS THAN (5))", false},
        {"CREATE TABLE t (p1 ENUM('x'), a INT) PARTITION BY HASH(a) PARTITIONS 2", false},
        {"CREATE TABLE t (p33 ENUM('x'), a INT) PARTITION BY HASH(a) PARTITIONS 40", false},
        {"CREATE TABLE t (p0sp1 ENUM('x'), a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(a) SUBPARTITIONS 2 "
         "(PARTITION p0 VALUES LESS THAN (5))",
         false},
        {"CREATE TABLE t (C ENUM('x'), a INT) PARTITION BY LIST(a) (PARTITION c VALUES IN (1))", true},
        {"CREATE TABLE t (p2 ENUM('x'), a INT) PARTITION BY HASH(a) PARTITIONS 2", true},
        {"CREATE TABLE t (p40 ENUM('x'), a INT) PARTITION BY HASH(a) PARTITIONS 40", true},
        // a column UNIQUE constraint against a child table
        {"CREATE TABLE t (c INT UNIQUE, a INT) PARTITION BY LIST(a) (PARTITION c VALUES IN (1))", false},
        {"CREATE TABLE t (c INT UNIQUE, a INT) PARTITION BY LIST(a) (PARTITION c1 VALUES IN (1))", true},
        // a child table against the primary key, an index or a unique key
        {"CREATE TABLE t (a INT PRIMARY KEY) PARTITION BY LIST(a) (PARTITION pkey VALUES IN (1))", false},
        {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION pkey VALUES IN (1))", true},
        {"CREATE TABLE t (a INT, KEY k (a)) PARTITION BY LIST(a) (PARTITION idx_k VALUES IN (1))", false},
        {"CREATE TABLE t (a INT, KEY k (a)) PARTITION BY LIST(a) (PARTITION idx_j VALUES IN (1))", true},
        {"CREATE TABLE t (a INT, UNIQUE KEY u (a)) PARTITION BY LIST(a) (PARTITION unique_u VALUES IN (1))", false},
        // a column UNIQUE constraint against the primary key, an index or a unique key
        {"CREATE TABLE t (a INT PRIMARY KEY, pkey INT UNIQUE)", false},
        {"CREATE TABLE t (idx_k INT UNIQUE, KEY k (idx_k))", false},
        {"CREATE TABLE t (unique_u INT UNIQUE, UNIQUE KEY u (unique_u))", false},
        {"CREATE TABLE t (unique_u INT UNIQUE, UNIQUE KEY v (unique_u))", true},
        // two keys of one name, two primary keys
        {"CREATE TABLE t (a INT, b INT, KEY k (a), KEY k (b))", false},
        {"CREATE TABLE t (a INT, b INT, PRIMARY KEY (a), PRIMARY KEY (b))", false},
        // a type and a relation of one name do not meet
        {"CREATE TABLE t (c ENUM('x') UNIQUE)", true},
        {"CREATE TABLE t (pkey ENUM('x') PRIMARY KEY)", true},
        {"CREATE TABLE t (e ENUM('x') UNIQUE, a INT) PARTITION BY HASH(a) PARTITIONS 40", true},
        {"CREATE TABLE t (p7 ENUM('x') UNIQUE, a INT) PARTITION BY HASH(a) PARTITIONS 40", false},
        // ALTER TABLE: the names of all its items
        {"ALTER TABLE t ADD COLUMN c ENUM('x'), ADD PARTITION (PARTITION c VALUES LESS THAN (10))", false},
        {"ALTER TABLE t ADD COLUMN c ENUM('x'), ADD PARTITION (PARTITION d VALUES LESS THAN (10))", true},
        {"ALTER TABLE t ADD (a INT, c ENUM('x')), ADD PARTITION (PARTITION c VALUES IN (1))", false},
        {"ALTER TABLE t ADD COLUMN p1 INT UNIQUE, ADD PARTITION (PARTITION p1 VALUES LESS THAN (10))", false},
        {"ALTER TABLE t ADD PARTITION (PARTITION p1 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN (20))", false},
        {"ALTER TABLE t ADD INDEX k (a), ADD INDEX k (b)", false},
        {"ALTER TABLE t ADD INDEX k (a), ADD INDEX j (b)", true},
        {"ALTER TABLE t ADD COLUMN idx_k INT UNIQUE, ADD INDEX k (a)", false},
        {"ALTER TABLE t ADD UNIQUE u (a), ADD COLUMN unique_u INT UNIQUE", false},
        {"ALTER TABLE t ADD COLUMN c ENUM('x') UNIQUE", true},
    };
    for (const auto & row : rows)
    {
        ASSERT_TRUE(parses(row.sql)) << row.sql;
        EXPECT_EQ(rewriteOne(row.sql).has_value(), row.converted) << row.sql;
    }
}

/// Names that differ only in case are two names in corvane, as they are
/// written between backquotes: the text stays as it was.
TEST(GeneratedNamesRewrite, NamesAreComparedByteForByte)
{
    EXPECT_EQ(rewriteOrEmpty("CREATE TABLE t (C ENUM('x'), a INT) PARTITION BY LIST(a) (PARTITION c VALUES IN (1))"),
              "CREATE TYPE `t_C` AS ENUM ('x');\n"
              "CREATE TABLE `t` (\t\n\t`C` `t_C`   ,\n\t`a` INT   \n) PARTITION BY LIST(`a`);\n"
              "CREATE TABLE `t_c` PARTITION OF `t` FOR VALUES IN (1);\n\n");
}

/// The random digits of an unnamed unique key are drawn again while they
/// give a name the statement has already: with one digit left, half of
/// them taken by the constraints of UNIQUE columns.
TEST(GeneratedNamesRewrite, RandomNamesAvoidTheOthers)
{
    const std::string table(61, 't');
    std::string sql = "CREATE TABLE " + table + " (a INT";
    for (const char digit : std::string_view("01234567"))
        sql += std::string(", `") + digit + "` INT UNIQUE";
    sql += ", UNIQUE KEY (a))";
    const std::string head = "ADD CONSTRAINT `" + table + "_";
    for (int run = 0; run < 20; ++run)
    {
        const auto out = rewriteOne(sql);
        ASSERT_TRUE(out.has_value());
        const size_t at = out->find(head);
        ASSERT_NE(at, std::string::npos);
        /// The key's constraint comes first, before those of the columns.
        const char digit = (*out)[at + head.size()];
        EXPECT_NE(std::string_view("89abcdef").find(digit), std::string_view::npos) << *out;
        EXPECT_EQ(out->compare(at + head.size() + 1, 12, "` UNIQUE (\n\t"), 0) << *out;
    }
}

/// The record itself: past a handful of names it hashes them (announced or
/// not), and a name meets another only in a namespace they share; the
/// table's own name is recorded from the start, as a table's.
TEST(GeneratedNamesRewrite, RecordOfNames)
{
    for (const int children : {3, 40, -40})
    {
        corvane::GeneratedNames generated("t");
        EXPECT_EQ(generated.add("index", corvane::RELATION_NAME, "t", "_idx_k"), "t_idx_k");
        EXPECT_EQ(generated.add("enum type", corvane::TYPE_NAME, "t", "_idx_k"), "t_idx_k");
        if (children < 0)
            generated.expect(static_cast<size_t>(-children));
        for (int i = 0; i < std::abs(children); ++i)
            generated.add("partition table", corvane::TABLE_NAME, "t", "_p" + std::to_string(i));
        EXPECT_THROW(generated.add("enum type", corvane::TYPE_NAME, "t_p2"), corvane::NotConvertible);
        EXPECT_THROW(generated.add("index", corvane::RELATION_NAME, "t", "_p", "1"), corvane::NotConvertible);
        EXPECT_THROW(generated.add("partition table", corvane::TABLE_NAME, "t_idx_k"), corvane::NotConvertible);
        EXPECT_THROW(generated.add("enum type", corvane::TYPE_NAME, "t"), corvane::NotConvertible);
        EXPECT_THROW(generated.add("index", corvane::RELATION_NAME, "t"), corvane::NotConvertible);
        EXPECT_TRUE(generated.meets("t_p0", corvane::RELATION_NAME));
        EXPECT_TRUE(generated.meets("t_idx_k", corvane::RELATION_NAME));
        EXPECT_TRUE(generated.meets("t_idx_k", corvane::TYPE_NAME));
        EXPECT_FALSE(generated.meets("t_P0", corvane::TABLE_NAME));
        EXPECT_FALSE(generated.meets("t_p", corvane::TABLE_NAME));
        EXPECT_THROW(generated.add("index", corvane::RELATION_NAME, "t_", std::string(62, 'i')),
                     corvane::NotConvertible);
    }
}

/// Once the record hashes its names, each name still lives only in the
/// namespaces it was recorded in: a type and a relation of one name do not
/// meet, two names of one namespace do. The same whether the names came
/// before the record began hashing, after it, or after the child tables
/// were announced.
TEST(GeneratedNamesRewrite, HashedNamesKeepTheirNamespaces)
{
    enum class Hashing
    {
        AfterTheNames,
        BeforeTheNames,
        Announced,
    };
    for (const Hashing hashing : {Hashing::AfterTheNames, Hashing::BeforeTheNames, Hashing::Announced})
    {
        const auto label = testing::Message() << "hashing " << static_cast<int>(hashing);
        corvane::GeneratedNames generated("t");
        const auto addOwnNames = [&] {
            generated.add("enum type", corvane::TYPE_NAME, "t", "_e");
            generated.add("index", corvane::RELATION_NAME, "t", "_idx_k");
        };
        if (hashing == Hashing::AfterTheNames)
            addOwnNames();
        if (hashing == Hashing::Announced)
            generated.expect(40);
        for (int i = 0; i < 40; ++i)
            generated.add("partition table", corvane::TABLE_NAME, "t", "_p" + std::to_string(i));
        if (hashing != Hashing::AfterTheNames)
            addOwnNames();

        EXPECT_FALSE(generated.meets("t_e", corvane::RELATION_NAME)) << label;
        EXPECT_TRUE(generated.meets("t_e", corvane::TYPE_NAME)) << label;
        EXPECT_TRUE(generated.meets("t_e", corvane::TABLE_NAME)) << label;
        EXPECT_FALSE(generated.meets("t_idx_k", corvane::TYPE_NAME)) << label;
        EXPECT_TRUE(generated.meets("t_idx_k", corvane::RELATION_NAME)) << label;
        EXPECT_THROW(generated.add("enum type", corvane::TYPE_NAME, "t_e"), corvane::NotConvertible) << label;
        EXPECT_THROW(generated.add("partition table", corvane::TABLE_NAME, "t_idx_k"), corvane::NotConvertible)
            << label;

        /// The other namespace takes the name; then it meets there too.
        EXPECT_EQ(generated.add("index", corvane::RELATION_NAME, "t_e"), "t_e") << label;
        EXPECT_EQ(generated.add("enum type", corvane::TYPE_NAME, "t_idx_k"), "t_idx_k") << label;
        EXPECT_TRUE(generated.meets("t_e", corvane::RELATION_NAME)) << label;
        EXPECT_TRUE(generated.meets("t_idx_k", corvane::TYPE_NAME)) << label;
        EXPECT_THROW(generated.add("index", corvane::RELATION_NAME, "t_e"), corvane::NotConvertible) << label;
    }
}
}
