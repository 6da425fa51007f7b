/*
 * Checks the IF, CASE, ITERATE and LEAVE rules of stored-program bodies by parsing each input with
 * the rule and comparing the printed tree, where "<failed>" marks an input the rule refuses. Every
 * rule here is built with ";" as its separator. The last two tests clone parsed IF and CASE trees
 * and check by pointer that no child node is shared. For IF they also change labels in the copy
 * and show that the original still prints as before.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/mysql/plsql/ast_pl_branch_stmt.h"
#include "parser/mysql/plsql/parser_branch_stmt.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

/// Each case through a new Rule with the separator ";".
template <typename Rule>
void expectStatements(std::initializer_list<PrintCase> cases)
{
    // The separator goes to each Rule's constructor, so the statements in a branch and the whole
    // IF or CASE must each end with ";", and the cases that leave one out are expected to fail.
    expectPlSqlRule<Rule>(cases, TokenType::Semicolon);
}

TEST(BranchStmt, If)
{
    // Each THEN or ELSE takes exactly one statement: two SELECTs fail, and an IF nested directly
    // in a branch fails while the same IF inside BEGIN ... END parses. The printer shows operators
    // as function calls, so a > 1 prints as greater(a, 1), and in every case here it puts the ELSE
    // after all ELSEIF branches.
    expectStatements<ParserIfStmt>({
        {"IF a > 1 THEN LEAVE l1; END IF;", "IF greater(a, 1) THEN LEAVE l1 END IF"},
        {"IF a THEN ITERATE l1; ELSEIF b THEN LEAVE l1; ELSE SELECT 1; END IF;",
         "IF a THEN ITERATE l1 ELSEIF b THEN LEAVE l1 ELSE {SELECT [1]} END IF"},
        {"if a then leave l1; elseif b then leave l2; elseif c then leave l3; else leave l4; end if;",
         "IF a THEN LEAVE l1 ELSEIF b THEN LEAVE l2 ELSEIF c THEN LEAVE l3 ELSE LEAVE l4 END IF"},
        /// ELSE may come before ELSEIF, and a later ELSE replaces an earlier one.
        {"IF a THEN LEAVE l1; ELSE LEAVE l2; ELSEIF b THEN LEAVE l3; END IF;",
         "IF a THEN LEAVE l1 ELSEIF b THEN LEAVE l3 ELSE LEAVE l2 END IF"},
        {"IF a THEN LEAVE l1; ELSE LEAVE l2; ELSE LEAVE l3; END IF;", "IF a THEN LEAVE l1 ELSE LEAVE l3 END IF"},
        /// The ELSEIF branches keep the order they are tested in, also around an ELSE.
        {"IF x THEN LEAVE l0; ELSEIF c THEN LEAVE l3; ELSEIF b THEN LEAVE l2; ELSEIF a THEN LEAVE l1; END IF;",
         "IF x THEN LEAVE l0 ELSEIF c THEN LEAVE l3 ELSEIF b THEN LEAVE l2 ELSEIF a THEN LEAVE l1 END IF"},
        {"IF x THEN LEAVE l0; ELSEIF b THEN LEAVE l2; ELSE LEAVE l9; ELSEIF a THEN LEAVE l1; END IF;",
         "IF x THEN LEAVE l0 ELSEIF b THEN LEAVE l2 ELSEIF a THEN LEAVE l1 ELSE LEAVE l9 END IF"},
        /// Equal conditions stay two branches.
        {"IF x THEN LEAVE l0; ELSEIF a THEN LEAVE l2; ELSEIF a THEN LEAVE l1; END IF;",
         "IF x THEN LEAVE l0 ELSEIF a THEN LEAVE l2 ELSEIF a THEN LEAVE l1 END IF"},
        {"IF a THEN BEGIN END; ELSE RETURN 1; END IF;", "IF a THEN BEGIN [] ELSE RETURN 1 END IF"},
        {"IF a THEN UPDATE t SET x = 1; END IF;", "IF a THEN UPDATE [t] SET [x = 1] END IF"},
        {"IF a THEN SET x = 1; ELSE INSERT INTO t VALUES (1); END IF;",
         "IF a THEN SET x = 1 ELSE INSERT INTO t VALUES [[1]] END IF"},
        {"IF NEW.a <> OLD.a THEN DELETE FROM t WHERE id = OLD.id; END IF;",
         "IF notEquals(NEW.a, OLD.a) THEN DELETE FROM t WHERE equals(id, OLD.id) END IF"},
        {"IF a THEN SELECT 1; SELECT 2; END IF;", "<failed>"},
        {"IF a THEN SELECT 1 END IF;", "<failed>"},
        {"IF a THEN LEAVE l1; END IF", "<failed>"},
        {"IF a THEN LEAVE l1;", "<failed>"},
        {"IF a THEN END IF;", "<failed>"},
        {"IF a LEAVE l1; END IF;", "<failed>"},
        {"IF THEN LEAVE l1; END IF;", "<failed>"},
        {"IF a THEN LEAVE l1; ELSEIF b LEAVE l2; END IF;", "<failed>"},
        {"IF a THEN IF b THEN LEAVE l1; END IF; END IF;", "<failed>"},
        {"IF a THEN BEGIN IF b THEN LEAVE l1; END IF; END; END IF;",
         "IF a THEN BEGIN [IF b THEN LEAVE l1 END IF] END IF"},
    });
}

// CASE keeps the IF rules: at least one WHEN, one statement per branch, no CASE nested directly in
// a branch, and END CASE rather than END IF to close it. With two ELSE clauses only the later one
// is printed, and the WHEN branches keep their order even when two conditions are equal.
TEST(BranchStmt, Case)
{
    expectStatements<ParserCaseStmt>({
        {"CASE WHEN a THEN LEAVE l1; END CASE;", "CASE WHEN a THEN LEAVE l1 END CASE"},
        {"CASE x WHEN 1 THEN LEAVE l1; WHEN 2 THEN ITERATE l1; ELSE BEGIN END; END CASE;",
         "CASE x WHEN 1 THEN LEAVE l1 WHEN 2 THEN ITERATE l1 ELSE BEGIN [] END CASE"},
        {"case x when 1 then leave a; when 2 then leave b; when 3 then leave c; end case;",
         "CASE x WHEN 1 THEN LEAVE a WHEN 2 THEN LEAVE b WHEN 3 THEN LEAVE c END CASE"},
        {"CASE WHEN a THEN LEAVE l1; ELSE LEAVE l2; WHEN b THEN LEAVE l3; ELSE LEAVE l4; END CASE;",
         "CASE WHEN a THEN LEAVE l1 WHEN b THEN LEAVE l3 ELSE LEAVE l4 END CASE"},
        {"CASE x WHEN 3 THEN LEAVE c; WHEN 1 THEN LEAVE a; WHEN 2 THEN LEAVE b; END CASE;",
         "CASE x WHEN 3 THEN LEAVE c WHEN 1 THEN LEAVE a WHEN 2 THEN LEAVE b END CASE"},
        {"CASE WHEN z > 1 THEN LEAVE c; ELSE LEAVE e; WHEN y THEN LEAVE b; WHEN z > 1 THEN LEAVE a; END CASE;",
         "CASE WHEN greater(z, 1) THEN LEAVE c WHEN y THEN LEAVE b WHEN greater(z, 1) THEN LEAVE a ELSE LEAVE e END "
         "CASE"},
        {"CASE x END CASE;", "<failed>"},
        {"CASE WHEN a THEN LEAVE l1; END CASE", "<failed>"},
        {"CASE WHEN a THEN LEAVE l1; END IF;", "<failed>"},
        {"CASE WHEN a THEN LEAVE l1; LEAVE l2; END CASE;", "<failed>"},
        {"CASE WHEN a THEN CASE WHEN b THEN LEAVE l1; END CASE; END CASE;", "<failed>"},
    });
}

// The label is one identifier, a backquoted name included; a missing label or a missing ";" fails.
TEST(BranchStmt, IterateAndLeave)
{
    expectStatements<ParserIterateStmt>({
        {"ITERATE l1;", "ITERATE l1"},
        {"iterate `l 1`;", "ITERATE l 1"},
        {"ITERATE;", "<failed>"},
        {"ITERATE l1", "<failed>"},
    });
    expectStatements<ParserLeaveStmt>({
        {"LEAVE l1;", "LEAVE l1"},
        {"LEAVE l1", "<failed>"},
        {"LEAVE ;", "<failed>"},
    });
}

/// Every node of the copy is its own, conditions included, and the branches keep their order.
TEST(BranchStmt, CloneSharesNoNode)
{
    ASTPtr node;
    ParserIfStmt rule(TokenType::Semicolon);
    // The two ELSEIF conditions, c then b, are out of alphabetical order, so the print of the copy
    // also shows whether cloning kept the branch order.
    ASSERT_TRUE(parsesWhole(
        rule, "IF a THEN LEAVE l1; ELSEIF c THEN LEAVE l2; ELSEIF b THEN LEAVE l3; ELSE LEAVE l4; END IF;", &node));
    ASTPtr copy = node->clone();
    const std::string printed = printPlSql(node);
    EXPECT_EQ(printPlSql(copy), printed);
    const auto & source = static_cast<const ASTPLIfStmt &>(*node);
    auto & stmt = static_cast<ASTPLIfStmt &>(*copy);
    // EXPECT_NE compares the ASTPtr pointers: an equal pointer would mean the copy shares that
    // node with the original.
    EXPECT_NE(stmt._if_expr, source._if_expr);
    ASSERT_EQ(stmt._else_ifs.size(), source._else_ifs.size());
    for (size_t i = 0; i < stmt._else_ifs.size(); ++i)
    {
        EXPECT_NE(stmt._else_ifs[i]._condition, source._else_ifs[i]._condition);
        EXPECT_NE(stmt._else_ifs[i]._statement, source._else_ifs[i]._statement);
    }
    // Every branch statement in the input is a LEAVE, so these casts hold; renaming labels in the
    // copy alone must leave the original's print as it was.
    static_cast<ASTPLLeaveStmt &>(*stmt._then_stmt)._label = "x";
    static_cast<ASTPLLeaveStmt &>(*stmt._else_stmt)._label = "y";
    for (auto & [condition, statement] : stmt._else_ifs)
        static_cast<ASTPLLeaveStmt &>(*statement)._label = "z";
    EXPECT_EQ(printPlSql(node), printed);
    // Both ELSEIF labels became z, and the c branch still comes before the b branch.
    EXPECT_EQ(printPlSql(copy), "IF a THEN LEAVE x ELSEIF c THEN LEAVE z ELSEIF b THEN LEAVE z ELSE LEAVE y END IF");
}

TEST(BranchStmt, CaseCloneSharesNoNode)
{
    ASTPtr node;
    ParserCaseStmt rule(TokenType::Semicolon);
    ASSERT_TRUE(parsesWhole(rule, "CASE x WHEN 2 THEN LEAVE b; WHEN 1 THEN LEAVE a; ELSE LEAVE e; END CASE;", &node));
    ASTPtr copy = node->clone();
    EXPECT_EQ(printPlSql(copy), "CASE x WHEN 2 THEN LEAVE b WHEN 1 THEN LEAVE a ELSE LEAVE e END CASE");
    const auto & source = static_cast<const ASTPLCaseStmt &>(*node);
    const auto & stmt = static_cast<const ASTPLCaseStmt &>(*copy);
    EXPECT_NE(stmt._case_expr, source._case_expr);
    EXPECT_NE(stmt._else_stmt, source._else_stmt);
    // The input has two WHEN branches, so a copy that dropped or added one fails here before the
    // loop indexes both vectors.
    ASSERT_EQ(stmt._when_thens.size(), 2u);
    for (size_t i = 0; i < stmt._when_thens.size(); ++i)
    {
        EXPECT_NE(stmt._when_thens[i]._condition, source._when_thens[i]._condition);
        EXPECT_NE(stmt._when_thens[i]._statement, source._when_thens[i]._statement);
    }
}

}
