/*
 * Tests how ParserExpression, ParserFunction and ParserTableFunctionExpression read calls with
 * special syntax: call modifiers, CAST, EXTRACT, SUBSTRING, POSITION, TRIM, date arithmetic, LEFT
 * with charset or collation, INTERVAL, CASE and query arguments. Most tests pass inputs and
 * expected printed trees to testing::expectTrees, where "<failed>" marks no match and "<stopped
 * at: ...>" the unread rest. Others read flags from GeneralFunctionInfo or compare exception
 * messages. Most special forms are rewritten into ordinary function calls, so the expected text
 * shows the rewritten call. One test checks the bound on back-tracking over words such as INTERVAL
 * that can be read in two ways.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/exception.h"
#include "parser/ast_function.h"
#include "parser/ast_literal.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql
{
namespace
{

void expectTrees(std::initializer_list<testing::PrintCase> cases)
{
    // One ParserExpression serves the whole list of cases.
    ParserExpression parser;
    testing::expectTrees(parser, cases);
}

/// The message of the exception that parsing `input` raises, or "" when none.
std::string parseError(const char * input)
{
    ParserExpression parser;
    try
    {
        // Only Exception is caught, and its raw_message is returned so tests compare the exact
        // text without added context.
        testing::parseTree(parser, input, 1000);
    }
    catch (const Exception & e)
    {
        return e.raw_message;
    }
    return "";
}

const GeneralFunctionInfo & generalInfo(const ASTPtr & node)
{
    // Holds only for nodes built as general calls, as the "a.b(x)" and "f(x)" calls in CallFlags
    // are.
    return node->Cast<ASTFunction>()._func_info->Cast<GeneralFunctionInfo>();
}

TEST(SpecialForms, GenericCallModifiers)
{
    // DISTINCT is kept and ALL is dropped, but ALL followed by a comma is an argument, and the two
    // together fail. A second parenthesised list turns the first into parameters, as in
    // quantile(0.5)(x), and DISTINCT is allowed only in the second list. FILTER and RESPECT/IGNORE
    // NULLS attach to the call, printing NULLS before FILTER. OVER makes this rule fail. GROUPING
    // prints in lower case, while TUPLE keeps its spelling.
    expectTrees({
        {"count(DISTINCT x)", "count(DISTINCT x)"},
        {"count(ALL x)", "count(x)"},
        {"count(DISTINCT)", "count(DISTINCT)"},
        {"f(ALL, x)", "f(ALL, x)"},
        {"f(ALL DISTINCT x)", "<failed>"},
        {"f(DISTINCT ALL x)", "<failed>"},
        {"quantile(0.5)(x)", "quantile(0.5)(x)"},
        {"quantile(0.5, 0.25)(x, y)", "quantile(0.5, 0.25)(x, y)"},
        {"quantile(0.5)(DISTINCT x)", "quantile(0.5)(DISTINCT x)"},
        {"quantile(DISTINCT 0.5)(x)", "<failed>"},
        {"f()", "f()"},
        {"f()()", "<failed>"},
        {"f(a, )", "<failed>"},
        {"f(a", "<failed>"},
        {"count(x) FILTER(WHERE x > 1)", "count(x) FILTER(WHERE greater(x, 1))"},
        {"first_value(x) RESPECT NULLS", "first_value(x) RESPECT NULLS"},
        {"first_value(x) IGNORE NULLS", "first_value(x) IGNORE NULLS"},
        {"f(x) FILTER(WHERE y) IGNORE NULLS", "f(x) IGNORE NULLS FILTER(WHERE y)"},
        {"sum(x) OVER w", "<failed>"},
        {"sum(x) OVER (PARTITION BY y)", "<failed>"},
        {"GROUPING(a)", "grouping(a)"},
        {"TUPLE(1)", "TUPLE(1)"},
        {"tuple(1)", "tuple(1)"},
        {"view(1)", "view(1)"},
    });
}

TEST(SpecialForms, LowerCaseSpecialNamesAreOrdinaryCalls)
{
    // Names such as concat and equals, written as calls, stay calls with their spelling kept. The
    // node's function type is still recognised, as the F_Concat check shows, and DISTINCT is
    // dropped for concat.
    expectTrees({
        {"concat(a, b)", "concat(a, b)"},
        {"CONCAT(a, b)", "CONCAT(a, b)"},
        {"equals(a, b)", "equals(a, b)"},
        {"and(a, b)", "and(a, b)"},
        {"or(a, b, c)", "or(a, b, c)"},
        {"less(a, b)", "less(a, b)"},
        {"multiIf(a, b, c)", "multiIf(a, b, c)"},
        {"trimBoth(s)", "trimBoth(s)"},
        {"concat(DISTINCT a, b)", "concat(a, b)"},
    });
    ParserExpression parser;
    auto out = testing::runRule(parser, "concat(a, b)");
    ASSERT_TRUE(out.consumed_all);
    EXPECT_EQ(out.node->Cast<ASTFunction>().GetFunctionType(), F_Concat);
}

TEST(SpecialForms, CallFlags)
{
    ParserExpression parser;
    auto compound = testing::runRule(parser, "a.b(x)");
    ASSERT_TRUE(compound.consumed_all);
    EXPECT_TRUE(generalInfo(compound.node)._is_compound_name);
    EXPECT_EQ(generalInfo(compound.node)._func_name, "a.b");

    auto plain = testing::runRule(parser, "f(x)");
    ASSERT_TRUE(plain.consumed_all);
    EXPECT_FALSE(generalInfo(plain.node)._is_compound_name);
    EXPECT_FALSE(generalInfo(plain.node)._is_distinct);

    // The window reference is not read here, but it is recorded in Expected, so an error message
    // can name it.
    auto window = testing::runRule(parser, "sum(x) OVER w");
    EXPECT_FALSE(window.matched);
    EXPECT_TRUE(testing::expects(window, "window reference"));
}

TEST(SpecialForms, ParametersOnlyWhenAllowed)
{
    // The first flag allows a second parameter list. Without it the rule stops after the first
    // list and leaves "(x)" unread, and a bare name with no parentheses is not a call.
    ParserFunction with_parameters(true, false);
    EXPECT_EQ(testing::parseTree(with_parameters, "quantile(0.5)(x)"), "quantile(0.5)(x)");
    ParserFunction without_parameters(false, false);
    EXPECT_EQ(testing::parseTree(without_parameters, "quantile(0.5)(x)"), "quantile(0.5) <stopped at: (x)>");
    EXPECT_EQ(testing::parseTree(without_parameters, "f(a, b) + 1"), "f(a, b) <stopped at: + 1>");
    EXPECT_EQ(testing::parseTree(without_parameters, "f"), "<failed>");
}

TEST(SpecialForms, UnquotedDateArgument)
{
    // Only these unquoted dates throw, with the hint to quote them. The nearby forms with a
    // one-digit day, year 1014 or the spelling TODATE are read as subtraction.
    EXPECT_EQ(parseError("toDate(2014-01-01)"),
              "Argument of function toDate is unquoted: toDate(2014-01-01), must be: toDate('2014-01-01')");
    EXPECT_EQ(parseError("toDate(3999-12-31) + 1"),
              "Argument of function toDate is unquoted: toDate(3999-12-31), must be: toDate('3999-12-31')");
    expectTrees({
        {"toDate('2014-01-01')", "toDate('2014-01-01')"},
        {"toDate(2014-01-1)", "toDate(minus(minus(2014, 1), 1))"},
        {"toDate(1014-01-01)", "toDate(minus(minus(1014, 1), 1))"},
        {"TODATE(2014-01-01)", "TODATE(minus(minus(2014, 1), 1))"},
    });
}

TEST(SpecialForms, Cast)
{
    // With AS the type keeps only its name, so DECIMAL(10, 2) prints as 'DECIMAL'. An alias inside
    // the cast (x AS a AS INT) stays on the argument. A missing type, a third argument, a lone
    // argument or * as the argument fails.
    expectTrees({
        {"CAST(x AS INT)", "CAST(x, 'INT')"},
        {"cast(x + 1 AS DECIMAL(10, 2))", "CAST(plus(x, 1), 'DECIMAL')"},
        {"CAST(x, 'Int32')", "CAST(x, 'Int32')"},
        {"CAST(x AS a AS INT)", "CAST(x AS a, 'INT')"},
        {"CAST(f(x) AS a AS INT)", "CAST(f(x) AS a, 'INT')"},
        {"CAST(x AS a, 'Int32')", "CAST(x AS a, 'Int32')"},
        {"CAST(x AS)", "<failed>"},
        {"CAST(x, 'a', 'b')", "<failed>"},
        {"CAST(x)", "<failed>"},
        {"CAST(* AS a AS INT)", "<failed>"},
    });
}

TEST(SpecialForms, Extract)
{
    // EXTRACT(unit FROM x) becomes the matching toX call, DAY giving toDayOfMonth. The comma form
    // is an ordinary call, and WEEK throws because no single call gives a week number.
    expectTrees({
        {"EXTRACT(YEAR FROM d)", "toYear(d)"},
        {"extract(day from d + 1)", "toDayOfMonth(plus(d, 1))"},
        {"EXTRACT(a, b)", "extract(a, b)"},
        {"EXTRACT(YEAR FROM)", "<failed>"},
    });
    EXPECT_EQ(parseError("EXTRACT(WEEK FROM d)"),
              "The syntax 'EXTRACT(WEEK FROM date)' is not supported, cannot extract the number of a week");
}

TEST(SpecialForms, SubstringAndPosition)
{
    // FROM and FOR become the second and third positional arguments, with at most three in all.
    // POSITION(needle IN haystack) swaps its operands so the haystack comes first. IN right after
    // a comma does not start the IN form.
    expectTrees({
        {"SUBSTRING(s FROM 2)", "substring(s, 2)"},
        {"SUBSTRING(s FROM 2 FOR 3)", "substring(s, 2, 3)"},
        {"SUBSTRING(s, 2, 3)", "substring(s, 2, 3)"},
        {"SUBSTRING(s FROM 2, 3)", "substring(s, 2, 3)"},
        {"SUBSTRING(s, 1, 2, 3)", "<failed>"},
        {"SUBSTRING(s)", "<failed>"},
        {"POSITION('a' IN s)", "position(s, 'a')"},
        {"POSITION(s, 'a')", "position(s, 'a')"},
        {"POSITION(x + 1 IN concat(a, b))", "position(concat(a, b), plus(x, 1))"},
        {"POSITION(s)", "<failed>"},
        {"POSITION(a, IN b)", "<failed>"}, /// IN right after the comma closes an empty argument
        {"POSITION(a, b, c)", "position(a, b, c)"},
    });
}

TEST(SpecialForms, Trim)
{
    // TRIM with a character set becomes a regular-expression replacement. LEADING anchors the
    // class at the start, TRAILING at the end, and BOTH joins both patterns with | and uses
    // replaceRegexpAll. The characters pass through regexpQuoteMeta, and the set needs both a
    // direction word and a characters expression.
    expectTrees({
        {"TRIM(s)", "trimBoth(s)"},
        {"LTRIM(s)", "trimLeft(s)"},
        {"RTRIM(s)", "trimRight(s)"},
        {"TRIM(LEADING 'x' FROM s)", "replaceRegexpOne(s, concat(['^[', regexpQuoteMeta('x'), ']+']), '')"},
        {"TRIM(TRAILING 'x' FROM s)", "replaceRegexpOne(s, concat(['[', regexpQuoteMeta('x'), ']+$']), '')"},
        {"TRIM(BOTH 'x' FROM s)",
         "replaceRegexpAll(s, concat(['^[', regexpQuoteMeta('x'), ']+|[', regexpQuoteMeta('x'), ']+$']), '')"},
        {"TRIM('x' FROM s)", "<failed>"},
        {"TRIM(BOTH FROM s)", "<failed>"},
    });
}

TEST(SpecialForms, DateArithmetic)
{
    // DATE_ADD and DATE_SUB become plus and minus of a toIntervalX call, whether given an INTERVAL
    // or unit, amount and date. DATEADD ignores a fourth argument. TIMESTAMPDIFF passes the unit
    // to dateDiff as a lower-case string and allows one extra time-zone argument but no more.
    expectTrees({
        {"DATE_ADD(created, INTERVAL 1 DAY)", "plus(created, toIntervalDay(1))"},
        {"DATE_SUB(created, INTERVAL 1 DAY)", "minus(created, toIntervalDay(1))"},
        {"TIMESTAMPADD(MINUTE, 5, t)", "plus(t, toIntervalMinute(5))"},
        {"DATE_ADD(DAY, 1, created)", "plus(created, toIntervalDay(1))"},
        {"DATEADD(day, 1, created, extra)", "plus(created, toIntervalDay(1))"},
        {"DATEDIFF(a, b)", "dateDiff(a, b)"},
        {"TIMESTAMPDIFF(SECOND, a, b)", "dateDiff('second', a, b)"},
        {"TIMESTAMPDIFF(SECOND, a, b, tz)", "dateDiff('second', a, b, tz)"},
        {"TIMESTAMPDIFF(SECOND, a, b, c, d)", "<failed>"},
    });
}

TEST(SpecialForms, ColumnsNamedLikeUnitWords)
{
    // First arguments named d, m, s or DAY stay columns unless the full unit form is present.
    // DATE_ADD(DAY, 1) has too few arguments for the unit form and reads DAY as a column, and
    // TIMESTAMPDIFF with two arguments is an ordinary dateDiff.
    expectTrees({
        {"DATE_ADD(d, INTERVAL 1 DAY)", "plus(d, toIntervalDay(1))"},
        {"DATE_ADD(`d`, INTERVAL 1 DAY)", "plus(d, toIntervalDay(1))"},
        {"DATE_ADD(d + 1, INTERVAL 1 DAY)", "plus(plus(d, 1), toIntervalDay(1))"},
        {"DATE_SUB(m, INTERVAL 2 HOUR)", "minus(m, toIntervalHour(2))"},
        {"DATE_ADD(DAY, 1)", "plus(DAY, 1)"},
        {"DATEDIFF(m, n)", "dateDiff(m, n)"},
        {"DATEDIFF(d, s)", "dateDiff(d, s)"},
        {"DATEDIFF(d.x, s)", "dateDiff(d.x, s)"},
        {"TIMESTAMPDIFF(SECOND, a)", "dateDiff(SECOND, a)"},
    });
}

TEST(SpecialForms, Left)
{
    // A string with a charset prefix such as _utf8mb4 moves the charset into a parameter, while an
    // identifier starting with an underscore stays a column. A following collate name becomes the
    // parameter unless a charset prefix already set it, and "COLLATE x" is left unread.
    expectTrees({
        {"LEFT(s, 2)", "left(s, 2)"},
        {"LEFT(_utf8mb4'abc', 2)", "left('utf8mb4')('abc', 2)"},
        {"LEFT(_id, 2)", "left(_id, 2)"},
        {"LEFT(_id + 1, 2)", "left(plus(_id, 1), 2)"},
        {"LEFT(concat(a, b), 2)", "left(concat(a, b), 2)"},
        {"LEFT(`c`, 2) collate utf8mb4_bin", "left('utf8mb4_bin')(c, 2)"},
        {"LEFT(c, 2) collate 'utf8mb4_bin'", "left('utf8mb4_bin')(c, 2)"},
        {"LEFT(_latin1'x', 1) collate utf8mb4_bin", "left('latin1')('x', 1)"},
        {"LEFT(c, 2) COLLATE x", "left(c, 2) <stopped at: COLLATE x>"},
    });
}

TEST(SpecialForms, Interval)
{
    // An amount followed by a unit becomes toIntervalX. A string of amount–unit pairs becomes a
    // tuple of intervals, or a single interval for one pair. If the string has unpaired text,
    // INTERVAL is read as a column and the string is left unread. Without an amount, interval is
    // an ordinary column or call name.
    expectTrees({
        {"INTERVAL 5 DAY", "toIntervalDay(5)"},
        {"INTERVAL '5' DAY", "toIntervalDay('5')"},
        {"INTERVAL '1 HOUR 30 MINUTE'", "tuple(toIntervalHour(1), toIntervalMinute(30))"},
        {"INTERVAL '2 DAY'", "toIntervalDay(2)"},
        {"INTERVAL x + 1 HOUR", "toIntervalHour(plus(x, 1))"},
        {"INTERVAL 1 DAY + INTERVAL 2 HOUR", "plus(toIntervalDay(1), toIntervalHour(2))"},
        {"d + INTERVAL 1 DAY", "plus(d, toIntervalDay(1))"},
        {"INTERVAL '1 HOUR extra'", "INTERVAL <stopped at: '1 HOUR extra'>"},
        {"INTERVAL '1 HOUR 30'", "INTERVAL <stopped at: '1 HOUR 30'>"},
        {"interval + 1", "plus(interval, 1)"},
        {"interval(1, 2)", "interval(1, 2)"},
    });
}

TEST(SpecialForms, BackTrackingIsBounded)
{
    /// Each failing INTERVAL is read again as a call name, which re-reads all
    /// it holds: without a bound this doubles with every level.
    const std::string nested = testing::repeat("INTERVAL (", 60) + "x";
    // Only that some error is raised is checked here, not its message.
    EXPECT_NE(parseError(nested.c_str()), "");

    /// A column named interval, used again and again, is re-read at every term.
    const std::string columns = "interval" + testing::repeat(" + interval", 300);
    // 300 repetitions exceed the back-tracking limit and report this message, while three copies
    // still parse normally.
    EXPECT_EQ(parseError(columns.c_str()), "Expression is too complex to parse: back-tracking limit exceeded");
    expectTrees({{"interval + interval + interval", "plus(plus(interval, interval), interval)"}});

    /// Long chains that need no back-tracking are not limited.
    const std::string chain = "INTERVAL 1 DAY" + testing::repeat(" + INTERVAL 1 DAY", 10000);
    ParserExpression parser;
    // 10001 INTERVAL terms parse in full because each INTERVAL succeeds on its first reading, so
    // nothing is read twice.
    auto out = testing::runRule(parser, chain);
    EXPECT_TRUE(out.consumed_all);
    testing::releaseDeepTree(std::move(out.node));

    // 300 nested CASE expressions also read without hitting the limit.
    const std::string cases = testing::repeat("CASE WHEN c THEN ", 300) + "1" + testing::repeat(" END", 300);
    out = testing::runRule(parser, cases);
    EXPECT_TRUE(out.consumed_all);
}

TEST(SpecialForms, IntervalStringKeepsNoInnerTokenPositions)
{
    ParserExpression parser;
    // The amounts split out of the interval string get no begin or end positions, since they match
    // no token of the input.
    auto out = testing::runRule(parser, "INTERVAL '1 HOUR 30 MINUTE'");
    ASSERT_TRUE(out.consumed_all);
    for (const auto & part : testing::functionArguments(out.node))
    {
        const auto & amount = testing::functionArguments(part).at(0)->Cast<ASTLiteral>();
        EXPECT_FALSE(amount._begin.has_value());
        EXPECT_FALSE(amount._end.has_value());
    }
}

TEST(SpecialForms, Case)
{
    // CASE with no operand becomes multiIf, and with an operand caseWithExpression; a missing ELSE
    // adds NULL. Incomplete forms read CASE as a column and stop, and "case + 1" uses case as a
    // column.
    expectTrees({
        {"CASE WHEN a THEN 1 END", "multiIf(a, 1, NULL)"},
        {"CASE x WHEN 1 THEN 2 ELSE 3 END", "caseWithExpression(x, 1, 2, 3)"},
        {"CASE WHEN a THEN b WHEN c THEN d ELSE e END", "multiIf(a, b, c, d, e)"},
        {"CASE WHEN a > 1 THEN CASE b WHEN 1 THEN 2 END ELSE 0 END",
         "multiIf(greater(a, 1), caseWithExpression(b, 1, 2, NULL), 0)"},
        {"CASE END", "CASE <stopped at: END>"},
        {"CASE WHEN a END", "CASE <stopped at: WHEN a END>"},
        {"case + 1", "plus(case, 1)"},
    });
}

TEST(SpecialForms, QueryForms)
{
    // EXISTS needs a subquery. ANY and ALL before a subquery are dropped, leaving the plain
    // comparison. In a table function, view takes a bare SELECT but not a parenthesised one,
    // viewIfPermitted's ELSE must be a call, and a SETTINGS list becomes an argument, while an
    // empty SETTINGS stays a name.
    expectTrees({
        {"EXISTS(SELECT 1)", "exists(({SELECT [1]}))"},
        {"EXISTS(1)", "<failed>"},
        {"x = ANY (SELECT 1)", "equals(x, ({SELECT [1]}))"},
        {"x < ALL (SELECT 1)", "less(x, ({SELECT [1]}))"},
        {"x IN (SELECT 1)", "in(x, ({SELECT [1]}))"},
    });
    ParserTableFunctionExpression table_function;
    EXPECT_EQ(testing::parseTree(table_function, "view(SELECT 1)"), "view({SELECT [1]})");
    EXPECT_EQ(testing::parseTree(table_function, "view((SELECT 1))"), "<failed>");
    EXPECT_EQ(testing::parseTree(table_function, "viewIfPermitted(SELECT 1 ELSE null(''))"),
              "viewIfPermitted({SELECT [1]}, null(''))");
    EXPECT_EQ(testing::parseTree(table_function, "viewIfPermitted(SELECT 1 ELSE 1)"), "<failed>");
    EXPECT_EQ(testing::parseTree(table_function, "s3(url, SETTINGS a = 1)"), "s3(url, a = 1)");
    EXPECT_EQ(testing::parseTree(table_function, "s3(url, SETTINGS)"), "s3(url, SETTINGS)");

    // The second flag lets a call take a SELECT as its argument; without it view(SELECT 1) fails.
    ParserFunction table_call(true, true);
    EXPECT_EQ(testing::parseTree(table_call, "view(SELECT 1)"), "view({SELECT [1]})");
    ParserFunction plain_call(true, false);
    EXPECT_EQ(testing::parseTree(plain_call, "view(SELECT 1)"), "<failed>");
}

}
}
