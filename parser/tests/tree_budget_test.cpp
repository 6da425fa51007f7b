#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/ast_literal.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"
#include "parser/tests/tree_printer.h"
#include "parser/token_iterator.h"
#include "parser/tree_budget.h"

namespace vexo::sql
{
namespace
{

/// The tokens of a text, with an allowance over them.
struct Budgeted
{
    explicit Budgeted(std::string source, size_t floor_bytes, size_t bytes_per_text_byte = 0)
        : text(std::move(source))
        , tokens(text.data(), text.data() + text.size())
        , scope(tokens, text.data(), floor_bytes, bytes_per_text_byte)
    { }

    std::string text;
    Tokens tokens;
    TreeBudgetScope scope;
};

std::optional<String> chargeError(int64_t bytes)
{
    return test_support::internalErrorOf([&] { chargeTree(bytes); });
}

TEST(TreeBudget, WithoutAScopeNothingIsRefused)
{
    EXPECT_EQ(chargeError(int64_t{1} << 50), std::nullopt);
    refundTree(int64_t{1} << 50);
}

TEST(TreeBudget, AChargeBeyondTheAllowanceThrowsAndEveryLaterOneToo)
{
    Budgeted budget("a b c", 1000);
    EXPECT_EQ(chargeError(1000), std::nullopt);
    EXPECT_FALSE(budget.scope.exceeded());
    EXPECT_EQ(chargeError(1), "Statement is too large to parse: its syntax tree would exceed 1000 bytes");
    EXPECT_TRUE(budget.scope.exceeded());
    /// Refunds make room again, but the parse is over.
    refundTree(1001);
    EXPECT_NE(chargeError(1), std::nullopt);
}

TEST(TreeBudget, TheAllowanceGrowsWithTheTextExamined)
{
    Budgeted budget("aaaa bbbb cccc", 10, 2);
    EXPECT_EQ(chargeError(10), std::nullopt);
    EXPECT_NE(chargeError(1), std::nullopt);

    Budgeted longer("aaaa bbbb cccc", 10, 2);
    /// Examining the third token makes 14 bytes of text: 28 bytes of tree.
    EXPECT_EQ(longer.tokens[2]._begin, longer.text.data() + 10);
    EXPECT_EQ(chargeError(28), std::nullopt);
    EXPECT_NE(chargeError(1), std::nullopt);
}

ASTPtr literal(uint64_t value)
{
    return std::make_shared<ASTLiteral>(FieldVal(value));
}

TEST(TreeBudget, ANodeCountsWhileItLives)
{
    Budgeted budget("x", static_cast<size_t>(2 * treeNodeBytes(T_Literal)));
    ASTPtr first = literal(1);
    const ASTPtr second = literal(2);
    first.reset();
    const ASTPtr third = second->clone();
    EXPECT_NE(test_support::internalErrorOf([] { literal(4); }), std::nullopt);
    EXPECT_TRUE(budget.scope.exceeded());
}

TEST(TreeBudget, AScopeRestoresTheAccountItFound)
{
    Budgeted outer("x", 100);
    EXPECT_EQ(chargeError(60), std::nullopt);
    {
        Budgeted inner("x", 1000);
        EXPECT_EQ(chargeError(900), std::nullopt);
        refundTree(900);
    }
    EXPECT_EQ(chargeError(40), std::nullopt);
    EXPECT_NE(chargeError(1), std::nullopt);
}

TEST(TreeBudget, AGuardGivesBackWhatItWasNotToldToKeep)
{
    Budgeted budget("x", 100);
    {
        TreeCharge dropped;
        dropped.add(100);
    }
    HeldTreeCharge held;
    {
        TreeCharge kept;
        kept.add(100);
        held = HeldTreeCharge(std::move(kept));
    }
    EXPECT_NE(chargeError(1), std::nullopt);
}

/// What parseEachStatement saw: each statement's tree as text (empty when
/// not parsed; "parsed" when not printed), and why it stopped.
struct Outcome
{
    std::vector<std::string> trees;
    StatementFailure failure = StatementFailure::None;
};

/// Trees too deep for the printer's recursion are not printed.
Outcome parseRequest(const std::string & request, const StatementLimits & limits, bool print = true)
{
    MyParserQuery parser;
    Outcome outcome;
    parseEachStatement(
        parser, request,
        [&](ASTPtr && ast, std::string_view, bool parsed) {
            outcome.trees.push_back(!parsed ? "" : print ? testing::printTree(ast) : "parsed");
        },
        limits, &outcome.failure);
    return outcome;
}

std::string repeat(const std::string & unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

/// As the service sets them, with a floor small enough for a test.
constexpr StatementLimits SMALL_LIMITS{0, 16, 64 << 10};

/// Statements of short tokens whose trees take hundreds of times their
/// text, one for each way a tree grows: prefix operators waiting on the
/// stack, operator nodes, list elements, the values of literal collections,
/// the parts of a compound name.
TEST(StatementTreeLimit, AStatementOfShortTokensIsNotParsed)
{
    const std::string statements[] = {
        "SELECT " + repeat("NOT ", 2000) + "1",
        "SELECT " + repeat("- ", 2000) + "x",
        "SELECT 1" + repeat("+1", 2000),
        "SELECT 1" + repeat(" OR 1 AND 1", 2000),
        "SELECT x" + repeat(",x", 2000),
        "SELECT f(x" + repeat(",x", 2000) + ")",
        "SELECT 1 IN (1" + repeat(",1", 2000) + ")",
        "SELECT [1" + repeat(",1", 2000) + "]",
        "SELECT a" + repeat(".a", 2000),
        "INSERT INTO t VALUES (1)" + repeat(",(1)", 2000),
        "CREATE TABLE t (a INT" + repeat(",a INT", 2000) + ")",
        "ALTER TABLE t ADD a INT" + repeat(",ADD a INT", 2000),
    };
    for (const auto & statement : statements)
    {
        /// Without limits the statement parses.
        const std::string request = "SELECT 1; " + statement + "; SELECT 2";
        const Outcome unlimited = parseRequest(request, {}, false);
        const Outcome limited = parseRequest(request, SMALL_LIMITS, false);
        EXPECT_EQ(unlimited.failure, StatementFailure::None) << statement.substr(0, 40);
        EXPECT_EQ(limited.failure, StatementFailure::TreeTooLarge) << statement.substr(0, 40);
        EXPECT_EQ(limited.trees, (std::vector<std::string>{"parsed", ""})) << statement.substr(0, 40);
    }
}

/// The allowance follows the text: a long statement of long tokens parses
/// beyond the floor, and what parses within the limits parses as without them.
TEST(StatementTreeLimit, StatementsWithinTheLimitsParseAsWithout)
{
    const std::string statements[] = {
        "SELECT 1; SELECT a, b FROM t WHERE a IN (1, 2, 3) AND NOT b; SELECT - - 1",
        "INSERT INTO t (a, b) VALUES " + repeat("('a string value of some length', 12345678), ", 3000) + "(1, 2)",
        "SELECT " + repeat("'another long text literal in a long select list', ", 3000) + "1",
    };
    for (const auto & statement : statements)
    {
        const Outcome unlimited = parseRequest(statement, {});
        const Outcome limited = parseRequest(statement, SMALL_LIMITS);
        EXPECT_EQ(unlimited.failure, StatementFailure::None) << statement.substr(0, 40);
        EXPECT_EQ(limited.failure, StatementFailure::None) << statement.substr(0, 40);
        EXPECT_TRUE(limited.trees == unlimited.trees) << statement.substr(0, 40);
    }
}

/// What a statement's tree is charged goes back with the tree, also for
/// the parts of names and the values of collections that the grammar read
/// on a path it then left: charges that outlive their nodes would refuse
/// long statements whose trees fit.
TEST(TreeBudget, AParsedTreeGivesBackAllItWasCharged)
{
    const std::string statements[] = {
        "SELECT a.b, c.d.e, t.* FROM db.t WHERE a.b IN (1, 2, 3)",
        "SELECT COLUMNS(a.b), x.y + 1 FROM t",
        "SELECT (1, 2), [1, [2, 3]], (1, 2) + 3, ((1, 2), (3, 4))",
        "INSERT INTO db.t (a, b) VALUES (1, 2), (3, 4)",
        "UPDATE db.t SET t.a = (1, 2) WHERE t.b = [1]",
        "DELETE FROM db.t WHERE t.a IN (1, 2) OR t.b = (3, 4)",
    };
    for (const auto & statement : statements)
    {
        Budgeted budget(statement, size_t{1} << 30);
        {
            MyParserQuery parser;
            const char * pos = statement.data();
            String message;
            const ASTPtr ast
                = tryParseQuery(parser, pos, statement.data() + statement.size(), message, "", false, 0, 0);
            EXPECT_NE(ast, nullptr) << statement << ": " << message;
        }
        EXPECT_EQ(detail::tree_budget_account.used, 0) << statement;
    }
}

}
}
