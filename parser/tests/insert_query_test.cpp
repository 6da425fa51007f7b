/*
 * Checks ParserInsertQuery by parsing INSERT texts and comparing a printed form of the resulting
 * tree with expected strings. The Forms cases cover accepted shapes and how they are normalised.
 * The Mismatches cases are texts the rule must reject outright. FieldsAndClone reads the ASTInsert
 * fields directly and checks that clone copies each child node instead of sharing it. The parsing,
 * printing and comparing helpers come from the shared test headers.
 */
#include <gtest/gtest.h>

#include "parser/ast_expression_list.h"
#include "parser/ast_insert_query.h"
#include "parser/ast_literal.h"
#include "parser/parser_insert_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

// Judging by the expected strings, the result is the printed tree when the rule consumes
// everything, the tree followed by " | " and the unread text when it stops early, and "<failed>"
// when it does not match at all.
std::string printInsert(const char * text)
{
    ParserInsertQuery rule;
    return printWithRest(rule, text);
}

// The printed form normalises input, so several spellings map to one output: VALUE becomes VALUES,
// DEFAULT prints as the string literal 'DEFAULT', and operators print as function calls such as
// plus(1, 2).
TEST(InsertQuery, Forms)
{
    // Priority words are taken in the order LOW_PRIORITY, DELAYED, HIGH_PRIORITY, and only one is
    // printed. In "INSERT DELAYED LOW_PRIORITY INTO t", INTO is optional, so LOW_PRIORITY becomes
    // the table name and "INTO t VALUES (1)" is left unread. Empty PARTITION and column brackets
    // vanish from the output. A bare VALUES or an UPDATE with no assignments gives an empty list
    // "[]".
    const PrintCase cases[] = {
        {"INSERT t", "INSERT INTO t"},
        {"INSERT INTO db.t VALUES (1, 'a')", "INSERT INTO db.t VALUES [[1, 'a']]"},
        {"INSERT LOW_PRIORITY INTO t VALUES (1)", "INSERT LOW_PRIORITY INTO t VALUES [[1]]"},
        {"INSERT DELAYED INTO t VALUES (1)", "INSERT DELAYED INTO t VALUES [[1]]"},
        {"INSERT LOW_PRIORITY DELAYED HIGH_PRIORITY INTO t VALUES (1)", "INSERT HIGH_PRIORITY INTO t VALUES [[1]]"},
        {"INSERT DELAYED LOW_PRIORITY INTO t VALUES (1)", "INSERT DELAYED INTO LOW_PRIORITY | INTO t VALUES (1)"},
        {"INSERT IGNORE INTO db.t (a, b) VALUES (1, DEFAULT), ROW(2, 3)",
         "INSERT IGNORE INTO db.t (a, b) VALUES [[1, 'DEFAULT'], [2, 3]]"},
        {"INSERT INTO t VALUE (1)", "INSERT INTO t VALUES [[1]]"},
        {"INSERT INTO t VALUES ()", "INSERT INTO t VALUES [[]]"},
        {"INSERT INTO t VALUES", "INSERT INTO t VALUES []"},
        {"INSERT INTO t VALUES (1 + 2, now(), NULL)", "INSERT INTO t VALUES [[plus(1, 2), now(), NULL]]"},
        {"INSERT INTO t PARTITION (p0, p1) (a) VALUES (1)", "INSERT INTO t PARTITION (p0, p1) (a) VALUES [[1]]"},
        {"INSERT INTO t PARTITION () () VALUES (1)", "INSERT INTO t VALUES [[1]]"},
        {"INSERT INTO t SET a = 1, b = DEFAULT", "INSERT INTO t SET [a = 1, b = 'DEFAULT']"},
        {"INSERT INTO t VALUES (1, 2) AS new (x, y) ON DUPLICATE KEY UPDATE b = new.x",
         "INSERT INTO t VALUES [[1, 2]] AS new (x, y) ON DUPLICATE KEY UPDATE [b = new.x]"},
        {"INSERT INTO t VALUES (1) AS new ON DUPLICATE KEY UPDATE a = new.a + 1, b = DEFAULT",
         "INSERT INTO t VALUES [[1]] AS new ON DUPLICATE KEY UPDATE [a = plus(new.a, 1), b = 'DEFAULT']"},
        {"INSERT INTO t SELECT * FROM s", "INSERT INTO t {SELECT [*] FROM s}"},
        {"INSERT INTO t (a) SELECT x FROM s UNION ALL SELECT y FROM u",
         "INSERT INTO t (a) {SELECT [x] FROM s UNION ALL SELECT [y] FROM u}"},
        {"INSERT INTO t TABLE s", "INSERT INTO t TABLE s"},
        {"INSERT INTO t VALUES (1) SET a = 2", "INSERT INTO t VALUES [[1]] SET [a = 2]"},
        {"WITH c AS (SELECT 1) INSERT INTO t SELECT * FROM c",
         "WITH c AS ({SELECT [1]}) INSERT INTO t {SELECT [*] FROM c}"},
        {"INSERT INTO t SELEC 1", "INSERT INTO t | SELEC 1"},
        {"INSERT INTO t VALUES (1) ON DUPLICATE KEY UPDATE", "INSERT INTO t VALUES [[1]] ON DUPLICATE KEY UPDATE []"},
    };
    // Runs printInsert on each case and compares its output with the expected string.
    expectPrinted(printInsert, cases);
}

TEST(InsertQuery, Mismatches)
{
    // Each text must fail as a whole, not stop early with an unread rest. A WITH holding two
    // entries fails, while Forms accepts a WITH of one entry. REPLACE is not an insert here.
    for (const char * text : {
             "INSERT",
             "INSERT INTO",
             "INSERT INTO t PARTITION p0 VALUES (1)",
             "INSERT INTO t PARTITION (p0 VALUES (1)",
             "INSERT INTO t (a, b VALUES (1)",
             "INSERT INTO t VALUES (1, 2) AS new (x, y ON DUPLICATE KEY UPDATE b = 1",
             "INSERT INTO t TABLE",
             "WITH c AS (SELECT 1), d AS (SELECT 2) INSERT INTO t SELECT 1",
             "WITH INSERT INTO t VALUES (1)",
             "REPLACE INTO t VALUES (1)",
             /// A bracket after the table name always opens the column list.
             "INSERT INTO t (SELECT 1)",
         })
        EXPECT_EQ(printInsert(text), "<failed>") << text;
}

// Parses one query that sets every optional part at once, so that each field can be checked in a
// single tree.
TEST(InsertQuery, FieldsAndClone)
{
    ASTPtr node;
    ParserInsertQuery rule;
    // parsesWhole succeeds only if the rule consumes the entire text, and it stores the tree in
    // node.
    ASSERT_TRUE(parsesWhole(rule,
                            "WITH c AS (SELECT 1) INSERT HIGH_PRIORITY IGNORE INTO t PARTITION (p) (a, b) "
                            "VALUES (1, DEFAULT) AS n (x, y) ON DUPLICATE KEY UPDATE a = n.x",
                            &node));
    const auto & insert = node->Cast<ASTInsert>();
    // HIGH_PRIORITY maps to I_HighPriority, and IGNORE is kept in a separate flag, so the two
    // combine.
    EXPECT_EQ(insert._insert_type, ASTInsert::I_HighPriority);
    EXPECT_TRUE(insert._is_ignore);
    EXPECT_EQ(insert._col_names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(insert._partition_names, (std::vector<std::string>{"p"}));
    EXPECT_EQ(insert._alias, "n");
    EXPECT_EQ(insert._col_alias, (std::vector<std::string>{"x", "y"}));
    // The value list is a list of rows, each itself an ASTExpressionList. Row 0 is (1, DEFAULT),
    // so child 1 is the DEFAULT literal, stored as a String.
    const auto & row = insert._value_list->Cast<ASTExpressionList>()._children.at(0)->Cast<ASTExpressionList>();
    EXPECT_EQ(row._children.at(1)->Cast<ASTLiteral>()._value.safeGet<String>(), "DEFAULT");

    // The printed trees must match, and every child pointer must differ from the original's. This
    // shows the copy is deep for the WITH, values, table and update nodes.
    auto copy = node->clone();
    const auto & cloned = copy->Cast<ASTInsert>();
    EXPECT_EQ(printTree(copy), printTree(node));
    EXPECT_EQ(cloned._insert_type, insert._insert_type);
    EXPECT_NE(cloned._with_expr, insert._with_expr);
    EXPECT_NE(cloned._value_list, insert._value_list);
    EXPECT_NE(cloned._tbl_name, insert._tbl_name);
    EXPECT_NE(cloned._update_list, insert._update_list);
    // The query has no SELECT, so the copy's SELECT pointer stays empty, just as the original's
    // does.
    EXPECT_FALSE(cloned._select_stmt);
}

}
