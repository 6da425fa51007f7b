/*
 * Tests parsing of COLUMNS matchers and asterisks, plain and qualified, together with the APPLY,
 * EXCEPT and REPLACE transformers that may follow them. Most cases compare printed trees through
 * checkPrinted, where "<stopped at: ...>" shows the text a transformer could not take; a few read
 * matcher and transformer fields directly. COLUMNS regexp matchers keep the pattern as text
 * without compiling it. An EXCEPT pattern is compiled while parsing, and a bad one ends the parse
 * with an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/exception.h"
#include "parser/ast_asterisk.h"
#include "parser/ast_columns_match.h"
#include "parser/ast_columns_transformers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::checkPrinted;
using testing::runRule;

// The qualified form needs COLUMNS in upper case, while the unqualified one takes any case and
// prints it in upper case. The argument is either one string pattern or a non-empty list of
// identifiers, with no trailing comma.
TEST(ColumnsMatcherTest, QualifiedMatcherNeedsTheUpperCaseWord)
{
    ParserQualifiedColumnsMatcher qualified;
    checkPrinted(qualified,
                 {
                     {"t.COLUMNS('^a')", "t.COLUMNS('^a')"},
                     {"db.t.COLUMNS(a, b)", "db.t.COLUMNS(a, b)"},
                     {"t.columns('^a')", "<failed>"}, /// here the word is a column name
                     {"COLUMNS('^a')", "<failed>"},   /// no qualifier
                     {"t.COLUMNS", "<failed>"},
                     {"t.COLUMNS()", "<failed>"},
                 });

    ParserColumnsMatcher unqualified;
    checkPrinted(unqualified,
                 {
                     {"columns('^a')", "COLUMNS('^a')"},
                     {"COLUMNS(a, t.b)", "COLUMNS(a, t.b)"},
                     {"COLUMNS('[')", "COLUMNS('[')"}, /// only kept, never compiled here
                     {"COLUMNS(1)", "<failed>"},
                     {"COLUMNS('a', 'b')", "<failed>"},
                     {"COLUMNS(a,)", "<failed>"},
                 });
}

TEST(ColumnsMatcherTest, RegexpMatchersKeepThePatternUncompiled)
{
    ParserQualifiedColumnsMatcher qualified;
    auto outcome = runRule(qualified, "t.COLUMNS('[')");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & matcher = outcome.node->Cast<ASTQualifiedColumnsRegexpMatcher>();
    // The invalid pattern "[" is accepted because nothing compiles it here, so the matcher stays
    // null.
    EXPECT_EQ(matcher._original_pattern, "[");
    EXPECT_FALSE(matcher._column_matcher);
    EXPECT_EQ(matcher._qualifier->Cast<ASTIdentifier>().name(), "t");

    ParserColumnsMatcher unqualified;
    // Transformers after an unqualified matcher are read into _transformers.
    auto plain = runRule(unqualified, "COLUMNS('x') EXCEPT a");
    ASSERT_TRUE(plain.consumed_all);
    const auto & regexp = plain.node->Cast<ASTColumnsRegexpMatcher>();
    EXPECT_FALSE(regexp.getMatcher());
    ASSERT_TRUE(regexp._transformers);
}

TEST(AsteriskTest, PlainAndQualified)
{
    ParserAsterisk asterisk;
    ParserQualifiedAsterisk qualified;
    // Each asterisk parser rejects the other's form.
    checkPrinted(asterisk, {{"*", "*"}, {"t.*", "<failed>"}});
    checkPrinted(qualified,
                 {
                     {"t.*", "t.*"},
                     {"db.t.* EXCEPT a", "db.t.* EXCEPT(a)"},
                     {"t", "<failed>"},
                     {"t.", "<failed>"},
                     {"*", "<failed>"},
                 });
}

TEST(TransformerTest, ApplyForms)
{
    ParserAsterisk asterisk;
    // Parentheses are optional around a single function, but without them a following comma is
    // left unread. A second argument must be a string prefix, and a malformed APPLY is left unread
    // whole after the asterisk. A lambda prints as lambda(tuple(param), body).
    checkPrinted(asterisk,
                 {
                     {"* APPLY(sum)", "* APPLY(sum)"},
                     {"* APPLY(quantile(0.5))", "* APPLY(quantile(0.5))"},
                     {"* APPLY(sum, 'p_')", "* APPLY(sum, 'p_')"},
                     {"* APPLY sum", "* APPLY(sum)"},
                     {"* APPLY sum, x", "<stopped at: , x>"},
                     {"* APPLY(sum) APPLY(toString)", "* APPLY(sum) APPLY(toString)"},
                     {"* APPLY(sum, 1)", "<stopped at: APPLY(sum, 1)>"},
                     {"* APPLY(sum", "<stopped at: APPLY(sum>"},
                     {"* APPLY", "<stopped at: APPLY>"},
                     {"* APPLY(x -> x + 1)", "* APPLY(lambda(tuple(x), plus(x, 1)))"},
                     {"* APPLY x -> toString(x)", "* APPLY(lambda(tuple(x), toString(x)))"},
                     {"* APPLY(x -> x, 'p_')", "* APPLY(lambda(tuple(x), x), 'p_')"},
                 });

    auto lambda = runRule(asterisk, "* APPLY(x -> x + 1)");
    ASSERT_TRUE(lambda.matched);
    const auto & list = *lambda.node->Cast<ASTAsterisk>()._transformers;
    const auto & apply = list.Cast<ASTColumnsTransformerList>()._elements.at(0)->Cast<ASTColumnsApplyTransformer>();
    // A lambda APPLY records its parameter name and leaves the function name empty.
    EXPECT_EQ(apply._lambda_arg, "x");
    EXPECT_TRUE(apply._func_name.empty());

    try
    {
        // A two-parameter lambda throws, rather than leaving APPLY unread.
        runRule(asterisk, "* APPLY((x, y) -> x)");
        ADD_FAILURE() << "a lambda of two parameters was taken";
    }
    catch (const Exception & e)
    {
        EXPECT_EQ(e.raw_message, "APPLY column transformer can only accept lambda with one argument");
    }
}

TEST(TransformerTest, ExceptForms)
{
    ParserAsterisk asterisk;
    // EXCEPT takes identifiers or a single pattern, with or without parentheses. Mixing a pattern
    // with names, or a trailing comma, leaves the whole EXCEPT unread.
    checkPrinted(asterisk,
                 {
                     {"* EXCEPT a", "* EXCEPT(a)"},
                     {"* EXCEPT (a, b)", "* EXCEPT(a, b)"},
                     {"* EXCEPT ('^a')", "* EXCEPT('^a')"},
                     {"* EXCEPT '^a'", "* EXCEPT('^a')"},
                     {"* EXCEPT STRICT a", "* EXCEPT STRICT(a)"},
                     {"* EXCEPT (a,)", "<stopped at: EXCEPT (a,)>"},
                     {"* EXCEPT ('^a', b)", "<stopped at: EXCEPT ('^a', b)>"},
                     {"* EXCEPT", "<stopped at: EXCEPT>"},
                 });
}

TEST(TransformerTest, ExceptPatternMustCompile)
{
    ParserAsterisk asterisk;
    try
    {
        // Only the message prefix is compared, through rfind at position 0, since the RE2 error
        // detail follows it.
        runRule(asterisk, "* EXCEPT '['");
        FAIL() << "a bad pattern must end the parse";
    }
    catch (const InternalException & e)
    {
        EXPECT_EQ(e.raw_message.rfind("COLUMNS pattern [ cannot be compiled: ", 0), 0u) << e.raw_message;
    }

    auto outcome = runRule(asterisk, "* EXCEPT '^a'");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & list = outcome.node->Cast<ASTAsterisk>()._transformers->Cast<ASTColumnsTransformerList>();
    ASSERT_EQ(list._elements.size(), 1u);
    const auto & except = list._elements[0]->Cast<ASTColumnsExceptTransformer>();
    // A valid EXCEPT pattern is compiled while parsing, unlike a COLUMNS pattern.
    EXPECT_TRUE(except._column_matcher);
    EXPECT_EQ(except._original_pattern, "^a");
}

TEST(TransformerTest, ReplaceFormsAndStrictness)
{
    ParserAsterisk asterisk;
    // Each replacement needs an expression, AS and a name; a bare name or a trailing comma leaves
    // REPLACE unread.
    checkPrinted(asterisk,
                 {
                     {"* REPLACE (b + 1 AS b)", "* REPLACE(plus(b, 1) AS b)"},
                     {"* REPLACE b AS c", "* REPLACE(b AS c)"},
                     {"* REPLACE (b AS c, 2 AS d)", "* REPLACE(b AS c, 2 AS d)"},
                     {"* REPLACE (b AS c,)", "<stopped at: REPLACE (b AS c,)>"},
                     {"* REPLACE (b)", "<stopped at: REPLACE (b)>"},
                     /// STRICT stays in force for the rest of the sequence.
                     {"* EXCEPT STRICT (a) REPLACE (b + 1 AS b)", "* EXCEPT STRICT(a) REPLACE STRICT(plus(b, 1) AS b)"},
                     {"* REPLACE (b AS b) EXCEPT a", "* REPLACE(b AS b) EXCEPT(a)"},
                 });
}

TEST(TransformerTest, OnlyAllowedTransformersAreRead)
{
    using T = ParserColumnsTransformers::ColumnTransformer;
    EXPECT_EQ(ParserColumnsTransformers::AllTransformers.getValue(), 7);

    // A parser limited to EXCEPT matches the asterisk and leaves any other transformer unread.
    ParserAsterisk only_except(ColumnTransformers{T::EXCEPT});
    checkPrinted(only_except,
                 {
                     {"* EXCEPT a", "* EXCEPT(a)"},
                     {"* APPLY(f)", "<stopped at: APPLY(f)>"},
                     {"* REPLACE (a AS b)", "<stopped at: REPLACE (a AS b)>"},
                 });
}

}
}
