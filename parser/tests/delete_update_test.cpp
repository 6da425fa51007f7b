/*
 * Tests the DELETE and UPDATE query parsers by printing each parsed tree and comparing it with
 * expected text. The tests cover accepted forms, rejected inputs, LIMIT counts out of range,
 * limits on bracket nesting, and clones whose child nodes are not shared with their source. In the
 * expected strings, " | " comes before the input the rule left unread, and "<failed>" marks input
 * the rule did not match.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/ast_delete_query.h"
#include "parser/ast_update_query.h"
#include "parser/parser_delete_query.h"
#include "parser/parser_update_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

std::string printDelete(std::string_view text)
{
    // A new rule is made for each call, so no state is carried from one case to the next.
    ParserDeleteQuery rule;
    return printWithRest(rule, text);
}

std::string printUpdate(std::string_view text)
{
    ParserUpdateQuery rule;
    return printWithRest(rule, text);
}

TEST(DeleteQuery, Forms)
{
    // Several cases record what is left unread. An alias without AS stops at the alias, a second
    // ORDER BY key stops at the comma, and "LIMIT 2, 3" stops before the comma. With "ASC DESC"
    // the later direction is the one printed. Of "LOW_PRIORITY QUICK IGNORE" only IGNORE appears.
    const PrintCase cases[] = {
        {"DELETE FROM t", "DELETE FROM t"},
        {"DELETE LOW_PRIORITY QUICK IGNORE FROM t", "DELETE IGNORE FROM t"},
        {"DELETE QUICK FROM t", "DELETE QUICK FROM t"},
        {"DELETE LOW_PRIORITY FROM t", "DELETE LOW_PRIORITY FROM t"},
        {"DELETE FROM db.t AS x PARTITION (p0, p1) WHERE a > 1 ORDER BY b DESC LIMIT 10",
         "DELETE FROM db.t AS x PARTITION (p0, p1) WHERE greater(a, 1) ORDER BY b DESC LIMIT 10"},
        {"DELETE FROM t ORDER BY a ASC", "DELETE FROM t ORDER BY a ASC"},
        {"DELETE FROM t ORDER BY a ASC DESC", "DELETE FROM t ORDER BY a DESC"},
        {"DELETE FROM t x WHERE a = 1", "DELETE FROM t | x WHERE a = 1"},
        {"DELETE FROM t ORDER BY a, b", "DELETE FROM t ORDER BY a | , b"},
        {"DELETE FROM t LIMIT 2, 3", "DELETE FROM t LIMIT 2 | , 3"},
        {"DELETE FROM t LIMIT 4294967295", "DELETE FROM t LIMIT 4294967295"},
        {"DELETE FROM t1 USING t1 JOIN t2 ON t1.id = t2.id WHERE t2.x = 0",
         "DELETE FROM t1 USING [(t1 JOIN t2 ON equals(t1.id, t2.id))] WHERE equals(t2.x, 0)"},
        {"DELETE FROM t1, t2 USING t1 INNER JOIN t2 INNER JOIN t3 WHERE t1.id = t2.id",
         "DELETE FROM t1 | , t2 USING t1 INNER JOIN t2 INNER JOIN t3 WHERE t1.id = t2.id"},
        /// After FROM a name is read before qualified asterisks are tried.
        {"DELETE FROM t1.*, t2.* USING t1 INNER JOIN t2 INNER JOIN t3 WHERE t1.id = t2.id",
         "DELETE FROM t1 | .*, t2.* USING t1 INNER JOIN t2 INNER JOIN t3 WHERE t1.id = t2.id"},
        {"DELETE FROM t USING t INNER JOIN u INNER JOIN v WHERE t.id = u.id",
         "DELETE FROM t USING [((t JOIN u) JOIN v)] WHERE equals(t.id, u.id)"},
        /// A table reference list always matches, with an empty reference at worst.
        {"DELETE FROM t USING", "DELETE FROM t USING [<empty>]"},
        {"DELETE t1.*, t2.* FROM t1 JOIN t2 ON t1.id = t2.id WHERE t1.a = 1",
         "DELETE [t1.*, t2.*] FROM [(t1 JOIN t2 ON equals(t1.id, t2.id))] WHERE equals(t1.a, 1)"},
        {"DELETE t1.* FROM t1 WHERE a = 1 ORDER BY a LIMIT 1",
         "DELETE [t1.*] FROM [t1] WHERE equals(a, 1) | ORDER BY a LIMIT 1"},
        {"DELETE db.t1.* FROM db.t1, t2", "DELETE [db.t1.*] FROM [db.t1, t2]"},
        {"WITH c AS (SELECT 1) DELETE FROM t", "WITH c AS ({SELECT [1]}) DELETE FROM t"},
    };
    // expectPrinted runs printDelete on each input and compares the result with the expected text.
    expectPrinted(printDelete, cases);
}

TEST(DeleteQuery, Mismatches)
{
    // Each of these must fail outright. Examples: modifiers in the wrong order, PARTITION without
    // brackets, a negative or non-numeric LIMIT, a bare table name before FROM instead of "t1.*",
    // and WITH with no common table expression.
    for (const char * text : {
             "DELETE",
             "DELETE IGNORE QUICK FROM t",
             "DELETE FROM t PARTITION p0",
             "DELETE FROM t WHERE",
             "DELETE FROM t ORDER BY",
             "DELETE FROM t LIMIT x",
             "DELETE FROM t LIMIT -1",
             "DELETE t1 FROM t1",
             "DELETE t1.* t1",
             "WITH DELETE FROM t",
         })
        EXPECT_EQ(printDelete(text), "<failed>") << text;
}

TEST(UpdateQuery, Forms)
{
    // DEFAULT on the right of an assignment prints as the quoted string 'DEFAULT'. An empty SET
    // list is accepted, while "SET a" with no "=" leaves a unread.
    const PrintCase cases[] = {
        {"UPDATE t SET a = 1", "UPDATE [t] SET [a = 1]"},
        {"UPDATE LOW_PRIORITY IGNORE t1, t2 SET t1.a = t2.b, c = DEFAULT WHERE t1.id = t2.id ORDER BY t1.a ASC LIMIT 5",
         "UPDATE LOW_PRIORITY IGNORE [t1, t2] SET [t1.a = t2.b, c = 'DEFAULT'] WHERE equals(t1.id, t2.id) ORDER BY "
         "t1.a ASC LIMIT 5"},
        {"UPDATE t SET a = 1 ORDER BY a ASC DESC", "UPDATE [t] SET [a = 1] ORDER BY a DESC"},
        {"UPDATE (t1 JOIN t2 ON x) SET a = 1", "UPDATE [([(t1 JOIN t2 ON x)])] SET [a = 1]"},
        {"UPDATE t1 JOIN t2 ON t1.id = t2.id SET t1.a = t2.a WHERE t2.b > 0",
         "UPDATE [(t1 JOIN t2 ON equals(t1.id, t2.id))] SET [t1.a = t2.a] WHERE greater(t2.b, 0)"},
        {"UPDATE t AS x USE INDEX FOR JOIN i SET a = a + 1",
         "UPDATE [t AS x USE INDEX FOR JOIN (i)] SET [a = plus(a, 1)]"},
        {"UPDATE t PARTITION (p0) SET a = 1", "UPDATE [t PARTITION (p0)] SET [a = 1]"},
        {"WITH c AS (SELECT 1) UPDATE t SET a = 1", "WITH c AS ({SELECT [1]}) UPDATE [t] SET [a = 1]"},
        {"UPDATE t SET a = 1 LIMIT 1, 2", "UPDATE [t] SET [a = 1] LIMIT 1 | , 2"},
        /// The assignment list may be empty.
        {"UPDATE t SET", "UPDATE [t] SET []"},
        {"UPDATE t SET a", "UPDATE [t] SET [] | a"},
    };
    expectPrinted(printUpdate, cases);
}

TEST(UpdateQuery, Mismatches)
{
    // Each of these must fail outright: a missing SET, a WHERE or LIMIT with nothing after it, and
    // an unclosed bracket.
    for (const char * text : {
             "UPDATE",
             "UPDATE t WHERE a = 1",
             "UPDATE t SET a = 1 WHERE",
             "UPDATE t SET a = 1 LIMIT",
             "UPDATE (t1 JOIN t2 ON x SET a = 1",
         })
        EXPECT_EQ(printUpdate(text), "<failed>") << text;
}

TEST(RowLimits, CountsBeyond32BitsAreRejected)
{
    // 4294967296 is one more than the largest 32-bit unsigned value, so it is the smallest count
    // rejected; 4294967295 at the end of the test is accepted.
    EXPECT_EQ(internalErrorOfRule<ParserDeleteQuery>("DELETE FROM t LIMIT 4294967296"),
              "LIMIT row count 4294967296 is out of range");
    // The largest 64-bit unsigned value is rejected with the same message, not wrapped around.
    EXPECT_EQ(internalErrorOfRule<ParserUpdateQuery>("UPDATE t SET a = 1 LIMIT 18446744073709551615"),
              "LIMIT row count 18446744073709551615 is out of range");
    EXPECT_EQ(internalErrorOfRule<ParserDeleteQuery>("DELETE FROM t LIMIT 4294967295"), "<no error>");
}

TEST(DeleteUpdate, DeepBracketsAreBounded)
{
    // 10000 opening brackets, far more than any real query, must give the nesting error rather
    // than exhaust the stack.
    const std::string brackets(10000, '(');
    EXPECT_EQ(internalErrorOfRule<ParserUpdateQuery>("UPDATE " + brackets + "t SET a = 1"),
              "Query is nested too deeply");
    // The brackets come after USING, so the same depth check must also apply in the table
    // reference list of DELETE.
    EXPECT_EQ(internalErrorOfRule<ParserDeleteQuery>("DELETE FROM t USING " + brackets), "Query is nested too deeply");
}

TEST(DeleteUpdate, ClonesAreIndependent)
{
    // node is reused for the UPDATE parse further down, replacing the DELETE tree.
    ASTPtr node;
    ParserDeleteQuery delete_rule;
    ASSERT_TRUE(parsesWhole(
        delete_rule, "DELETE QUICK FROM t AS x PARTITION (p) USING t JOIN u ON a WHERE b ORDER BY c DESC LIMIT 3",
        &node));
    // The clone must print the same as the source and keep the scalar fields, while every child
    // node pointer differs.
    auto copy = node->clone();
    EXPECT_EQ(printTree(copy), printTree(node));
    const auto & d = node->Cast<ASTDelete>();
    const auto & dc = copy->Cast<ASTDelete>();
    EXPECT_EQ(dc._delete_type, ASTDelete::D_Quick);
    EXPECT_EQ(dc._limit_row_count, 3u);
    // The partition names are compared with EXPECT_EQ, not EXPECT_NE, so only equal contents are
    // required, not separate objects.
    EXPECT_EQ(dc._partition_names, d._partition_names);
    // These EXPECT_NE checks compare child pointers, so they pass only if the clone holds child
    // nodes of its own.
    EXPECT_NE(dc._tbl_name, d._tbl_name);
    EXPECT_NE(dc._table_references, d._table_references);
    EXPECT_NE(dc._where_stmt, d._where_stmt);
    EXPECT_NE(dc._order_by_stmt, d._order_by_stmt);

    ParserUpdateQuery update_rule;
    ASSERT_TRUE(
        parsesWhole(update_rule, "UPDATE LOW_PRIORITY IGNORE t SET a = 1 WHERE b ORDER BY c ASC LIMIT 7", &node));
    copy = node->clone();
    EXPECT_EQ(printTree(copy), printTree(node));
    const auto & u = node->Cast<ASTUpdate>();
    const auto & uc = copy->Cast<ASTUpdate>();
    EXPECT_EQ(uc._update_type, ASTUpdate::U_LowPriority);
    EXPECT_TRUE(uc._is_ignore);
    EXPECT_EQ(uc._order_by_type, ASTUpdate::O_Asc);
    EXPECT_NE(uc._set_stmt, u._set_stmt);
    EXPECT_NE(uc._tbl_references, u._tbl_references);
}

}
