/*
 * Checks the PARTITION BY clause rule and the single PARTITION definition rule by printing what
 * they parse. KEY and COLUMNS methods take a column list, printed in brackets. HASH and RANGE take
 * an expression, printed without brackets. Further tests check that algorithm values of the wrong
 * type raise an internal error, that clones are deep, and how very long lists and deeply nested
 * bounds behave.
 */
#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "parser/ast_expression_list.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_declare_subpartition.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(PartitionOptions, Methods)
{
    // The cases show that COLUMNS is dropped from the print and that a hex count such as 0x10
    // prints as 16. SUBPARTITIONS with no SUBPARTITION BY is left unread.
    const PrintCase cases[] = {
        {"PARTITION BY KEY (a, b)", "PARTITION BY KEY [a, b]"},
        {"PARTITION BY KEY ()", "PARTITION BY KEY []"},
        {"PARTITION BY KEY (`a b`)", "PARTITION BY KEY [a b]"},
        {"PARTITION BY LINEAR KEY ALGORITHM = 2 (a)", "PARTITION BY LINEAR KEY ALGORITHM = 2 [a]"},
        {"PARTITION BY KEY ALGORITHM = 1 (a) PARTITIONS 4", "PARTITION BY KEY ALGORITHM = 1 [a] PARTITIONS 4"},
        {"PARTITION BY HASH (a)", "PARTITION BY HASH a"},
        {"PARTITION BY HASH a", "PARTITION BY HASH a"},
        {"partition by linear hash (year(d))", "PARTITION BY LINEAR HASH year(d)"},
        {"PARTITION BY RANGE COLUMNS (a, b)", "PARTITION BY RANGE [a, b]"},
        {"PARTITION BY LIST COLUMNS (a)", "PARTITION BY LIST [a]"},
        {"PARTITION BY RANGE (a + 1)", "PARTITION BY RANGE plus(a, 1)"},
        {"PARTITION BY HASH (a) PARTITIONS 4", "PARTITION BY HASH a PARTITIONS 4"},
        {"PARTITION BY HASH (a) PARTITIONS 0x10", "PARTITION BY HASH a PARTITIONS 16"},
        {"PARTITION BY HASH (a) SUBPARTITIONS 2", "PARTITION BY HASH a | SUBPARTITIONS 2"},
        {"PARTITION BY HASH (a) ()", "PARTITION BY HASH a []"},
        /// Failures: bad methods, counts and brackets.
        {"PARTITION BY KEY (t.a)", "<failed>"},
        {"PARTITION BY RANGE COLUMNS (t.a)", "<failed>"},
        {"PARTITION BY LINEAR RANGE (a)", "<failed>"},
        {"PARTITION BY LINEAR (a)", "<failed>"},
        {"PARTITION BY KEY ALGORITHM = 3 (a)", "<failed>"},
        {"PARTITION BY KEY ALGORITHM 2 (a)", "<failed>"},
        {"PARTITION BY HASH (a) SUBPARTITION BY LIST (a)", "<failed>"},
        {"PARTITION BY HASH (a) PARTITIONS", "<failed>"},
        {"PARTITION BY HASH (a) (PARTITION p0, )", "<failed>"},
        {"PARTITION BY HASH (a) (PARTITION p0", "<failed>"},
        {"PARTITION BY", "<failed>"},
        /// Counts must be non-negative integers.
        {"PARTITION BY HASH (a) PARTITIONS -1", "<failed>"},
        {"PARTITION BY HASH (a) PARTITIONS 2.5", "<failed>"},
        {"PARTITION BY HASH (a) PARTITIONS inf", "<failed>"},
        {"PARTITION BY HASH (a) PARTITIONS 18446744073709551616", "<failed>"},
        {"PARTITION BY HASH (a) SUBPARTITION BY KEY (b) SUBPARTITIONS -2", "<failed>"},
        {"PARTITION BY HASH (a) PARTITIONS 18446744073709551615",
         "PARTITION BY HASH a PARTITIONS 18446744073709551615"},
    };
    // Each case is parsed with a fresh rule and compared with its expected print.
    expectPrinted(printWithRule<ParserDeclarePartitionOptions>, cases);
}

// In the printed value lists, one plain value loses its parentheses, as in "IN 4". One tuple
// prints as tuple(...), while several tuples print as a parenthesised list.
TEST(PartitionOptions, PartitionLists)
{
    const PrintCase cases[] = {
        {"PARTITION BY RANGE (a) SUBPARTITION BY HASH (b) SUBPARTITIONS 2 (PARTITION p0 VALUES LESS THAN (10), "
         "PARTITION p1 VALUES LESS THAN MAXVALUE)",
         "PARTITION BY RANGE a SUBPARTITION BY HASH b SUBPARTITIONS 2 [PARTITION p0 LESS THAN 10, PARTITION p1 LESS "
         "THAN MAXVALUE]"},
        {"PARTITION BY RANGE COLUMNS (a, b) (PARTITION p0 VALUES LESS THAN (10, 'x'), PARTITION p1 VALUES LESS THAN "
         "(MAXVALUE))",
         "PARTITION BY RANGE [a, b] [PARTITION p0 LESS THAN (10, 'x'), PARTITION p1 LESS THAN MAXVALUE]"},
        {"PARTITION BY LIST COLUMNS (a, b) (PARTITION p0 VALUES IN ((1, 'a'), (2, 'b')), PARTITION p1 VALUES IN "
         "((3, 'c')))",
         "PARTITION BY LIST [a, b] [PARTITION p0 IN ((1, 'a'), (2, 'b')), PARTITION p1 IN tuple((3, 'c'))]"},
        {"PARTITION BY LIST (a) (PARTITION p0 VALUES IN (1, 2, 3) ENGINE = InnoDB COMMENT = 'c', PARTITION p1 VALUES "
         "IN (4))",
         "PARTITION BY LIST a [PARTITION p0 IN (1, 2, 3) {engine: InnoDB, comment: 'c'}, PARTITION p1 IN 4]"},
        {"PARTITION BY RANGE (a) (PARTITION p0 VALUES LESS THAN (10) ENGINE = InnoDB, PARTITION p1 VALUES LESS THAN "
         "MAXVALUE ENGINE = InnoDB)",
         "PARTITION BY RANGE a [PARTITION p0 LESS THAN 10 {engine: InnoDB}, PARTITION p1 LESS THAN MAXVALUE {engine: "
         "InnoDB}]"},
        {"PARTITION BY RANGE (a) (PARTITION p0 VALUES LESS THAN (10) ENGINE = 'x')", "<failed>"},
        {"PARTITION BY RANGE (YEAR(d)) SUBPARTITION BY LINEAR KEY ALGORITHM = 2 (d) (PARTITION p0 VALUES LESS THAN "
         "(2000) (SUBPARTITION s0 DATA DIRECTORY = '/d' INDEX DIRECTORY '/i', SUBPARTITION s1))",
         "PARTITION BY RANGE YEAR(d) SUBPARTITION BY LINEAR KEY ALGORITHM = 2 [d] [PARTITION p0 LESS THAN 2000 "
         "[SUBPARTITION s0 {data_directory: '/d', index_directory: '/i'}, SUBPARTITION s1]]"},
    };
    // An engine given as a quoted string fails the whole clause, not just the option.
    expectPrinted(printWithRule<ParserDeclarePartitionOptions>, cases);
}

// Options may repeat or come in any order. The first value wins: "STORAGE ENGINE InnoDB ENGINE
// MyISAM" keeps InnoDB. The "=" is optional, and a bare VALUES with no IN or LESS THAN is
// accepted.
TEST(Partition, Definitions)
{
    const PrintCase cases[] = {
        {"PARTITION p0 VALUES IN (1, 2, 3) ENGINE = InnoDB COMMENT = 'c'",
         "PARTITION p0 IN (1, 2, 3) {engine: InnoDB, comment: 'c'}"},
        {"PARTITION p0 STORAGE ENGINE InnoDB ENGINE MyISAM", "PARTITION p0 {engine: InnoDB}"},
        {"PARTITION p0 VALUES ENGINE = InnoDB", "PARTITION p0 {engine: InnoDB}"},
        {"PARTITION p0 MAX_ROWS 10 MIN_ROWS = 1 TABLESPACE ts",
         "PARTITION p0 {max_rows: 10, min_rows: 1, tablespace: ts}"},
        {"PARTITION p0 (SUBPARTITION s0 COMMENT 'x', SUBPARTITION s1)",
         "PARTITION p0 [SUBPARTITION s0 {comment: 'x'}, SUBPARTITION s1]"},
        {"PARTITION `p 0` ()", "PARTITION p 0 []"},
        {"PARTITION p0 COMMENT 'x',", "PARTITION p0 {comment: 'x'} | ,"},
        {"PARTITION p0 VALUES IN", "<failed>"},
        {"PARTITION p0 VALUES LESS THAN", "<failed>"},
        {"PARTITION", "<failed>"},
        {"PARTITION p0 (SUBPARTITION s0", "<failed>"},
    };
    // A trailing comma after a definition is left unread, because the list of definitions belongs
    // to the enclosing clause.
    expectPrinted(printWithRule<ParserDeclarePartition>, cases);
}

// A quoted or negative algorithm value is not rejected as a mismatch. Instead it reaches a typed
// read that raises an internal error.
TEST(PartitionOptions, AlgorithmOfAnotherTypeThrows)
{
    for (const char * text : {"PARTITION BY KEY ALGORITHM = '2' (a)", "PARTITION BY KEY ALGORITHM = -1 (a)"})
    {
        auto error = test_support::internalErrorOf([&] { printWithRule<ParserDeclarePartitionOptions>(text); });
        ASSERT_TRUE(error.has_value()) << text;
        // rfind with start position 0 only looks for a match at the very beginning, so this checks
        // the message prefix.
        EXPECT_EQ(error->rfind("Bad get: has ", 0), 0u) << *error;
    }
}

// Clearing the copy's partition list must leave the original's print unchanged, which shows the
// clone did not share the list.
TEST(PartitionOptions, CloneIsDeep)
{
    const char * text
        = "PARTITION BY RANGE (a) SUBPARTITION BY KEY (b) (PARTITION p0 VALUES LESS THAN (10) COMMENT 'x' "
          "(SUBPARTITION s0 ENGINE e))";
    ASTPtr node;
    ParserDeclarePartitionOptions rule;
    ASSERT_TRUE(parsesWhole(rule, text, &node));
    const std::string printed = printTree(node);
    ASTPtr copy = node->clone();
    EXPECT_EQ(printTree(copy), printed);
    auto & copy_partitions = copy->Cast<ASTDeclarePartitionOptions>()._declare_partitions->Cast<ASTExpressionList>();
    EXPECT_NE(
        copy_partitions._children[0].get(),
        node->Cast<ASTDeclarePartitionOptions>()._declare_partitions->Cast<ASTExpressionList>()._children[0].get());
    copy_partitions._children.clear();
    EXPECT_EQ(printTree(node), printed);
}

TEST(PartitionOptions, LongListsAndDeepBounds)
{
    std::string text = "PARTITION BY LIST (a) (";
    // Builds 5000 definitions, "PARTITION p0 VALUES IN (0)" through p4999, to check that a long
    // list parses whole and keeps every entry.
    for (int i = 0; i < 5000; ++i)
        text += (i ? ", PARTITION p" : "PARTITION p") + std::to_string(i) + " VALUES IN (" + std::to_string(i) + ")";
    text += ")";
    ASTPtr node;
    ParserDeclarePartitionOptions rule;
    ASSERT_TRUE(parsesWhole(rule, text, &node));
    EXPECT_EQ(node->Cast<ASTDeclarePartitionOptions>()._declare_partitions->Cast<ASTExpressionList>().size(), 5000u);

    /// Without a depth limit a deeply nested bound is read and copied, or refused with an error, never a crash.
    {
        // Adds 20000 bracket pairs around "a + 1". Either the bound parses and clones, or the only
        // allowed outcome is the nesting error checked below.
        std::string text = "PARTITION BY RANGE (a) (PARTITION p0 VALUES LESS THAN " + std::string(20000, '(') + "a + 1"
            + std::string(20000, ')') + ")";
        auto error = test_support::internalErrorOf([&] {
            ASTPtr deep_node;
            // ASSERT inside the lambda only returns from the lambda; the error check after it
            // still runs.
            ASSERT_TRUE(parsesWhole(rule, text, &deep_node));
            EXPECT_EQ(deep_node->clone()->_kind, T_DeclarePartitionOptions);
        });
        if (error)
        {
            EXPECT_EQ(*error, "Query is nested too deeply");
        }
    }

    /// A bound nested far beyond the depth limit fails cleanly.
    std::string deep = "PARTITION BY RANGE (a) (PARTITION p0 VALUES LESS THAN " + std::string(100000, '(') + "1"
        + std::string(100000, ')') + ")";
    // Tokens are built straight over the string's bytes, so deep must outlive tokens and pos.
    Tokens tokens(deep.data(), deep.data() + deep.size());
    // The 1000 given to the position is the depth limit, which the 100000 brackets far exceed.
    IParser::Pos pos(tokens, 1000);
    Expected expected;
    ASTPtr deep_node;
    try
    {
        // Both ways of refusing pass: a plain false return, or an exception whose message names
        // the maximum parse depth.
        EXPECT_FALSE(rule.parse(pos, deep_node, expected));
    }
    catch (const InternalException & e)
    {
        EXPECT_NE(std::string(e.raw_message).find("Maximum parse depth"), std::string::npos) << e.raw_message;
    }
}

}
