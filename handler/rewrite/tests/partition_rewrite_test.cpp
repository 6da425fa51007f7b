/*
 * Checks that partitioned MySQL CREATE TABLE statements are rewritten into corvane text: a parent
 * table with its PARTITION BY clause, then one child table per partition and per subpartition. The
 * case tables pair an input statement with its expected full output; an empty expectation means
 * the statement must not be converted. The later tests cover the partition-count and name-length
 * limits, the tag flavour, and the description reply. They also call the naming and per-partition
 * helpers directly, passing in the bounds state that consecutive range partitions share.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "handler/rewrite/rewrite_partition.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_partition.h"
#include "handler/tests/rewrite_case.h"

/// Partitioned CREATE TABLE statements and their whole rewrite: the
/// partitioned parent and its child tables.

namespace
{

/// The parent CREATE TABLE of a table t (a INT), up to its PARTITION BY clause.
#define PARENT_T "CREATE TABLE `t` (\t\n\t`a` INT   \n)"

// Each hash partition becomes a child whose MODULUS is the number of partitions and whose
// REMAINDER is its position. Example: PARTITIONS 3 with two declared partitions x and y gives
// MODULUS 2 for `t_x` and `t_y`, because the declared list decides the count. LINEAR HASH is
// written as plain HASH, and an unqualified child is named table + "_p" + index.
constexpr RewriteCase HASH_CASES[] = {
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 4",
     PARENT_T " PARTITION BY HASH(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES WITH (MODULUS 4, REMAINDER 0);\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES WITH (MODULUS 4, REMAINDER 1);\n"
              "CREATE TABLE `t_p2` PARTITION OF `t` FOR VALUES WITH (MODULUS 4, REMAINDER 2);\n"
              "CREATE TABLE `t_p3` PARTITION OF `t` FOR VALUES WITH (MODULUS 4, REMAINDER 3);\n\n"},
    // declared partitions win over the count
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 3 (PARTITION x, PARTITION y)",
     PARENT_T " PARTITION BY HASH(`a`);\n"
              "CREATE TABLE `t_x` PARTITION OF `t` FOR VALUES WITH (MODULUS 2, REMAINDER 0);\n"
              "CREATE TABLE `t_y` PARTITION OF `t` FOR VALUES WITH (MODULUS 2, REMAINDER 1);\n\n"},
    {"CREATE TABLE d.t (a INT) PARTITION BY LINEAR HASH(a) PARTITIONS 2",
     "CREATE TABLE `d`.`t` (\t\n\t`a` INT   \n) PARTITION BY HASH(`a`);\n"
     "CREATE TABLE `d`.`t_p0` PARTITION OF `d`.`t` FOR VALUES WITH (MODULUS 2, REMAINDER 0);\n"
     "CREATE TABLE `d`.`t_p1` PARTITION OF `d`.`t` FOR VALUES WITH (MODULUS 2, REMAINDER 1);\n\n"},
    // without a count MySQL makes one partition
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a)",
     PARENT_T " PARTITION BY HASH(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES WITH (MODULUS 1, REMAINDER 0);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(YEAR(a)) PARTITIONS 1",
     PARENT_T " PARTITION BY HASH(YEAR(`a`));\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES WITH (MODULUS 1, REMAINDER 0);\n\n"},
};

// Range children chain their bounds: the first starts at MINVALUE and each later one starts at the
// previous upper bound, so LESS THAN (10), (20), MAXVALUE gives [MINVALUE,10), [10,20),
// [20,MAXVALUE). MAXVALUE is accepted with or without parentheses. List values are joined by
// commas without spaces. Subpartition children are named after their partition's child plus "sp" +
// index, or plus the declared name, as with `t_p0s0`. Their hash clause is written as "( MODULUS",
// with a space after the parenthesis.
constexpr RewriteCase RANGE_LIST_CASES[] = {
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (10), "
     "PARTITION p1 VALUES LESS THAN (20), PARTITION p2 VALUES LESS THAN MAXVALUE)",
     PARENT_T " PARTITION BY RANGE(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (10);\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES FROM (10) TO (20);\n"
              "CREATE TABLE `t_p2` PARTITION OF `t` FOR VALUES FROM (20) TO (MAXVALUE);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE COLUMNS(a) (PARTITION p0 VALUES LESS THAN ('g'), "
     "PARTITION p1 VALUES LESS THAN ('p'), PARTITION p2 VALUES LESS THAN (MAXVALUE))",
     PARENT_T " PARTITION BY RANGE(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO ('g');\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES FROM ('g') TO ('p');\n"
              "CREATE TABLE `t_p2` PARTITION OF `t` FOR VALUES FROM ('p') TO (MAXVALUE);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION all_rows VALUES LESS THAN MAXVALUE)",
     PARENT_T " PARTITION BY RANGE(`a`);\n"
              "CREATE TABLE `t_all_rows` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (MAXVALUE);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(YEAR(a)) (PARTITION p0 VALUES LESS THAN (3000000000), "
     "PARTITION p1 VALUES LESS THAN (18446744073709551615))",
     PARENT_T " PARTITION BY RANGE(YEAR(`a`));\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (3000000000);\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES FROM (3000000000) TO (18446744073709551615);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES IN (1, 2), PARTITION p1 VALUES IN ('x'), "
     "PARTITION p2 VALUES IN (NULL, 3), PARTITION p3 VALUES IN (4), PARTITION p4 VALUES IN (NULL))",
     PARENT_T " PARTITION BY LIST(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES IN (1,2);\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES IN ('x');\n"
              "CREATE TABLE `t_p2` PARTITION OF `t` FOR VALUES IN (NULL,3);\n"
              "CREATE TABLE `t_p3` PARTITION OF `t` FOR VALUES IN (4);\n"
              "CREATE TABLE `t_p4` PARTITION OF `t` FOR VALUES IN (NULL);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY LIST COLUMNS(a, b) (PARTITION p0 VALUES IN ((1, 'x'), (2, 'y')))",
     PARENT_T " PARTITION BY LIST(`a`,`b`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES IN ((1,'x'),(2,'y'));\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY LIST COLUMNS(a, b) (PARTITION p0 VALUES IN ((1, 'x')))",
     PARENT_T " PARTITION BY LIST(`a`,`b`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES IN ((1,'x'));\n\n"},
    // HASH subpartitions: by count, by name, MySQL's one by default, LINEAR HASH, over a function
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(b) SUBPARTITIONS 2 "
     "(PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE)",
     PARENT_T " PARTITION BY RANGE(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (10) PARTITION BY HASH (`b`);\n"
              "CREATE TABLE `t_p0sp0` PARTITION OF `t_p0` FOR VALUES WITH ( MODULUS 2, REMAINDER 0);\n"
              "CREATE TABLE `t_p0sp1` PARTITION OF `t_p0` FOR VALUES WITH ( MODULUS 2, REMAINDER 1);\n"
              "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES FROM (10) TO (MAXVALUE) PARTITION BY HASH (`b`);\n"
              "CREATE TABLE `t_p1sp0` PARTITION OF `t_p1` FOR VALUES WITH ( MODULUS 2, REMAINDER 0);\n"
              "CREATE TABLE `t_p1sp1` PARTITION OF `t_p1` FOR VALUES WITH ( MODULUS 2, REMAINDER 1);\n\n"},
    {"CREATE TABLE d.t (a INT) PARTITION BY LIST(a) SUBPARTITION BY LINEAR HASH(b) "
     "(PARTITION p0 VALUES IN (1) (SUBPARTITION s0, SUBPARTITION s1))",
     "CREATE TABLE `d`.`t` (\t\n\t`a` INT   \n) PARTITION BY LIST(`a`);\n"
     "CREATE TABLE `d`.`t_p0` PARTITION OF `d`.`t` FOR VALUES IN (1) PARTITION BY HASH (`b`);\n"
     "CREATE TABLE `d`.`t_p0s0` PARTITION OF `d`.`t_p0` FOR VALUES WITH (MODULUS 2, REMAINDER 0);\n"
     "CREATE TABLE `d`.`t_p0s1` PARTITION OF `d`.`t_p0` FOR VALUES WITH (MODULUS 2, REMAINDER 1);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(TO_DAYS(b)) "
     "(PARTITION p0 VALUES LESS THAN (10))",
     PARENT_T " PARTITION BY RANGE(`a`);\n"
              "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (10) PARTITION BY HASH "
              "(TO_DAYS(`b`));\n"
              "CREATE TABLE `t_p0sp0` PARTITION OF `t_p0` FOR VALUES WITH ( MODULUS 1, REMAINDER 0);\n\n"},
    // names and values keep their quotes doubled
    {"CREATE TABLE `x``y`.`t``1` (a INT) PARTITION BY LIST(`a``b`) (PARTITION `p``0` VALUES IN ('it''s'))",
     "CREATE TABLE `x``y`.`t``1` (\t\n\t`a` INT   \n) PARTITION BY LIST(`a``b`);\n"
     "CREATE TABLE `x``y`.`t``1_p``0` PARTITION OF `x``y`.`t``1` FOR VALUES IN ('it''s');\n\n"},
};

/// Partitions beside the other pieces of a CREATE TABLE: types first, the
/// child tables right after the parent, then the other statements.
constexpr RewriteCase COMBINED_CASES[] = {
    {"CREATE TABLE t (id INT AUTO_INCREMENT, e ENUM('x'), u TIMESTAMP ON UPDATE CURRENT_TIMESTAMP COMMENT 'c', "
     "PRIMARY KEY (id), KEY k (u)) ENGINE=rocksdb COMMENT='tc' PARTITION BY HASH(id) PARTITIONS 2",
     "CREATE TYPE `t_e` AS ENUM ('x');\n"
     "CREATE TABLE `t` (\t\n\t`id` INT   ,\n\t`e` `t_e`   ,\n\t`u` TIMESTAMP   ,\n"
     "\tCONSTRAINT `t_pkey` PRIMARY KEY (`id`)\n) WITH (ENGINE=rocksdb) PARTITION BY HASH(`id`);\n"
     "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES WITH (MODULUS 2, REMAINDER 0);\n"
     "CREATE TABLE `t_p1` PARTITION OF `t` FOR VALUES WITH (MODULUS 2, REMAINDER 1);\n\n"
     "ALTER TABLE `t` ALTER COLUMN `u` SET (on_update_current_timestamp = true);\n"
     "ALTER TABLE `t` ALTER COLUMN `id` ADD AUTO_INCREMENT;\n"
     "CREATE INDEX `t_idx_k` ON `t` (\n\t`u`);\n"
     "COMMENT ON COLUMN `t`.`u` IS 'c';\n"
     "COMMENT ON TABLE `t` IS 'tc';\n"},
};

/// Forms that would give incomplete or wrong corvane text: not converted.
constexpr RewriteCase NOT_CONVERTED_CASES[] = {
    // KEY partitioning and KEY subpartitioning
    {"CREATE TABLE t (a INT) PARTITION BY KEY(a) PARTITIONS 3", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LINEAR KEY ALGORITHM=2 (a) PARTITIONS 3", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY KEY(b) SUBPARTITIONS 2 "
     "(PARTITION p0 VALUES LESS THAN (10))",
     ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY LINEAR KEY(b) "
     "(PARTITION p0 VALUES LESS THAN (10) (SUBPARTITION s0))",
     ""},
    // bounds and values that cannot be written
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (-5))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (1.5))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(TO_DAYS(a)) "
     "(PARTITION p0 VALUES LESS THAN (TO_DAYS('2020-01-01')))",
     ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE COLUMNS(a, b) (PARTITION p0 VALUES LESS THAN (1, 'x'))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (b))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES IN (-1, 2))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES IN (1.5))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES IN (b, 1))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES IN ())", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST COLUMNS(a) (PARTITION p0 VALUES IN ('x\\0y'))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (TRUE))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST COLUMNS(a, b) (PARTITION p0 VALUES IN ((1, -2)))", ""},
    // a partition without values, or with the other method's values
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0)", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) (PARTITION p0 VALUES IN (1))", ""},
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) (PARTITION p0 VALUES LESS THAN (1))", ""},
    // expressions that cannot be written
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a + b) PARTITIONS 2", ""},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a MOD 4) PARTITIONS 2", ""},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(MOD(a, 4)) PARTITIONS 2", ""},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(`x); DROP TABLE y; --`(a)) PARTITIONS 2", ""},
    // more partitions than MySQL allows
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 8193", ""},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 18446744073709551615", ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(b) SUBPARTITIONS 8193 "
     "(PARTITION p0 VALUES LESS THAN (10))",
     ""},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(b) SUBPARTITIONS 4097 "
     "(PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN (20))",
     ""},
    // two child tables with one name
    {"CREATE TABLE t (a INT) PARTITION BY LIST(a) SUBPARTITION BY HASH(b) "
     "(PARTITION p0 VALUES IN (1) (SUBPARTITION s0), PARTITION p0s VALUES IN (2) (SUBPARTITION `0`))",
     ""},
};

// Runs every case table through the same comparison; each failure message carries the input
// statement so a broken row can be found.
TEST(PartitionRewrite, StatementsToCorvaneText)
{
    using Table = std::span<const RewriteCase>;
    // Wrapping each array in a std::span lets arrays of different lengths sit in one initializer
    // list and be walked by one loop.
    for (const Table table :
         {Table(HASH_CASES), Table(RANGE_LIST_CASES), Table(COMBINED_CASES), Table(NOT_CONVERTED_CASES)})
        for (const auto & row : table)
            EXPECT_EQ(rewriteOrEmpty(row.sql), row.expected) << row.sql;
    /// Not converted, not merely not parsed.
    for (const auto & row : NOT_CONVERTED_CASES)
        EXPECT_TRUE(parses(std::string(row.sql))) << row.sql;
}

// Counts the non-overlapping occurrences of part in text. Example: "aa" in "aaaa" counts 2, not 3.
size_t countOf(const std::string & text, const std::string & part)
{
    size_t count = 0;
    // The next search starts just past the current match, which is what keeps matches from
    // overlapping.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

/// MySQL's own limit, 8192 partitions, is written in full; one more is not converted.
TEST(PartitionRewrite, PartitionLimit)
{
    // 8192 partitions is the largest count that converts; the NOT_CONVERTED_CASES rows show that
    // 8193 is refused.
    const auto out = rewriteOne("CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 8192");
    ASSERT_TRUE(out.has_value());
    // Every one of the 8192 child tables must carry MODULUS 8192, so a truncated output fails this
    // count.
    EXPECT_EQ(countOf(*out, " PARTITION OF `t` FOR VALUES WITH (MODULUS 8192, "), 8192u);
    // The last child, t_p8191, must be followed by the blank line that ends the output, which
    // proves nothing was cut off after it.
    EXPECT_NE(out->find("CREATE TABLE `t_p8191` PARTITION OF `t` FOR VALUES WITH (MODULUS 8192, REMAINDER 8191);\n\n"),
              std::string::npos);

    // Two partitions times 4096 subpartitions gives 8192 subpartition children, exactly at the
    // limit. The NOT_CONVERTED_CASES row with 4097 × 2 = 8194 is refused, so the limit applies to
    // the product, not only to the SUBPARTITIONS number.
    const auto sub = rewriteOne("CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(b) SUBPARTITIONS "
                                "4096 (PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN (20))");
    ASSERT_TRUE(sub.has_value());
    // Only subpartition clauses are written as "( MODULUS", with the space, so this counts
    // subpartition children alone.
    EXPECT_EQ(countOf(*sub, "( MODULUS 4096, "), 8192u);
}

/// A child table name that corvane would cut (more than 63 bytes) makes the statement not converted.
TEST(PartitionRewrite, LongChildNames)
{
    // The suffixes "_p0" and "_p1" add 3 bytes to the table name. With a 60-byte name the child
    // name is 63 bytes and fits; with 61 it would be 64 and is refused.
    for (const size_t length : {60u, 61u})
    {
        const std::string table(length, 'n');
        const auto out = rewriteOne("CREATE TABLE d." + table + " (a INT) PARTITION BY HASH(a) PARTITIONS 2");
        // The prediction uses the unquoted name length. The schema part `d` does not count toward
        // the limit.
        EXPECT_EQ(out.has_value(), length + 3 <= 63) << length;
        // Only a converted statement has text to search; the 61-byte case stops at the check
        // above.
        if (out)
        {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): expected text of a test
            EXPECT_NE(out->find("CREATE TABLE `d`.`" + table + "_p1` PARTITION OF `d`.`" + table + "` "),
                      std::string::npos);
        }
    }
    // A 57-byte table name with the suffix "_p0sp1" (6 bytes) reaches exactly 63 bytes.
    const std::string head = "CREATE TABLE " + std::string(57, 'n')
        + " (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH(b) SUBPARTITIONS 2 (PARTITION p0 VALUES LESS THAN (1)";
    EXPECT_TRUE(rewriteOne(head + ")").has_value());                           /// ..._p0sp1: 63 bytes
    // Adding partition p10 makes its last subpartition "_p10sp1" (7 bytes), so 57 + 7 = 64 bytes,
    // one over the limit.
    const std::string longer = head + ", PARTITION p10 VALUES LESS THAN (2))"; /// ..._p10sp1: 64 bytes
    // The statement must parse, so the refusal below comes from the name length and not from a
    // syntax error.
    ASSERT_TRUE(parses(longer));
    EXPECT_FALSE(rewriteOne(longer).has_value());
}

/// The tag flavour partitions by its tags; a PARTITION BY beside the tags is not converted.
TEST(PartitionRewrite, TagFlavour)
{
    // One row declares a tag column and the other declares a KEY inside TAGS. Both must be refused
    // by the tag flavour, whatever the tags contain.
    for (const char * sql : {"CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 2 TAGS (g INT)",
                             "CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 2 TAGS (KEY (a))"})
    {
        // The ordinary flavour must accept these statements. Without this check, the tag-flavour
        // refusal below could really be a parse failure.
        ASSERT_TRUE(rewriteOne(sql).has_value()) << sql; /// the ordinary flavour ignores the tags
        // The second argument 't' selects the tag flavour.
        EXPECT_FALSE(rewriteOne(sql, 't').has_value()) << sql;
    }
    // With no TAGS clause, the tag flavour writes the same partitioned text as the ordinary
    // flavour.
    EXPECT_EQ(rewriteOrEmpty("CREATE TABLE t (a INT) PARTITION BY HASH(a) PARTITIONS 1", 't'),
              PARENT_T " PARTITION BY HASH(`a`);\n"
                       "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES WITH (MODULUS 1, REMAINDER 0);\n\n");
}

/// The description of a CREATE TABLE says nothing of its partitions, whatever they are.
TEST(PartitionRewrite, DescriptionLeavesPartitionsOut)
{
    const std::string table = "CREATE TABLE d.t (a INT, b SET('x','y'))";
    // This reply, from the table without partitions, is the reference that every partitioned
    // variant must equal byte for byte.
    const std::string plain = describeReply(table);
    // The reply must really describe table t with columns; otherwise the equality checks below
    // could pass on two identical error replies.
    ASSERT_NE(plain.find(R"("table_name":"t","columns":[)"), std::string::npos);
    // These include forms the rewrite refuses: KEY partitioning, 9000 partitions (over the limit)
    // and a negative bound. The description must still be unaffected by them.
    for (const char * partitions : {" PARTITION BY HASH(a) PARTITIONS 3", " PARTITION BY KEY(a) PARTITIONS 9000",
                                    " PARTITION BY RANGE(a) (PARTITION p0 VALUES LESS THAN (-1))"})
        EXPECT_EQ(describeReply(table + partitions), plain) << partitions;
}

/// A child table name and one partition's child table as ALTER TABLE ... ADD PARTITION writes them.
TEST(PartitionRewrite, ChildTableNames)
{
    // table is the raw name and qualified is its quoted form with the schema; the raw name keeps
    // its backquote unescaped.
    const corvane::TableNames parent{"t`x", "`d`.`t``x`"};
    // The suffix is appended to the raw name, and the result is then quoted again, which doubles
    // every backquote coming from either the parent or the suffix.
    const corvane::TableNames child = corvane::partitionTableName(parent, "_p`1");
    EXPECT_EQ(child.table, "t`x_p`1");
    EXPECT_EQ(child.qualified, "`d`.`t``x_p``1`");
    // The 3 bytes of "t`x" plus a 60-byte suffix give 63 bytes. Length is measured on the raw
    // name, before backquotes are doubled.
    EXPECT_EQ(corvane::partitionTableName(parent, std::string(60, 'p')).table.size(), 63u);
    // One more suffix byte makes 64 bytes, and the helper throws NotConvertible instead of
    // returning a name corvane would cut.
    EXPECT_THROW(corvane::partitionTableName(parent, std::string(61, 'p')), corvane::NotConvertible);
}

// Builds a RANGE partition declaration by hand, without the parser. The bound is stored as an
// unsigned 64-bit literal.
std::shared_ptr<vexo::sql::myparser::ASTDeclarePartition> lessThan(const std::string & name, vexo::sql::UInt64 bound)
{
    auto partition = std::make_shared<vexo::sql::myparser::ASTDeclarePartition>();
    partition->_partition_name = name;
    partition->_less_than = std::make_shared<vexo::sql::ASTLiteral>(vexo::sql::FieldVal(bound));
    return partition;
}

TEST(PartitionRewrite, OnePartitionsChildTable)
{
    const corvane::TableNames parent{"t", "`d`.`t`"};
    // The same generated-names object and bounds state are passed to every call below, so the
    // calls see one another's results.
    corvane::GeneratedNames generated(parent.table);
    corvane::PartitionBounds bounds;
    std::string out;
    // The returned value carries the child's names and its subpartitions; here there are none,
    // since only a LESS THAN bound is set.
    const auto first = corvane::dealPartitionIndexImpl(parent, lessThan("p3", 30), generated, out, bounds);
    // The helper appends only the CREATE TABLE text without a terminator, so the caller adds ";\n"
    // between children. This matches the loop over ADD PARTITION items.
    out += ";\n";
    // bounds still holds 30 from the first call, which becomes this child's lower bound: FROM (30)
    // TO (40).
    corvane::dealPartitionIndexImpl(parent, lessThan("p4", 40), generated, out, bounds);
    EXPECT_EQ(first.names.qualified, "`d`.`t_p3`");
    EXPECT_TRUE(first.subpartitions.empty());
    // The second statement ends without ";\n" because nothing was appended after the second call.
    EXPECT_EQ(out,
              "CREATE TABLE `d`.`t_p3` PARTITION OF `d`.`t` FOR VALUES FROM (MINVALUE) TO (30);\n"
              "CREATE TABLE `d`.`t_p4` PARTITION OF `d`.`t` FOR VALUES FROM (30) TO (40)");

    auto bare = lessThan("p5", 0);
    // Removing the LESS THAN value leaves a range partition with no bound, like "PARTITION p0" in
    // the case table.
    bare->_less_than.reset();
    // A partition without values must throw NotConvertible. This holds even after earlier
    // successful calls have filled bounds and generated.
    EXPECT_THROW(corvane::dealPartitionIndexImpl(parent, bare, generated, out, bounds), corvane::NotConvertible);
}

}
