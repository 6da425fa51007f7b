/*
 * Tests ParserSampleRatio, which reads a decimal, an exponent form or two numbers joined by a
 * slash into an exact numerator and denominator held as BigNum. Each test runs the rule through
 * parseWithRule, which reports whether it matched, the unread rest and the node, then reads
 * `_ratio` off the ASTSampleRatio node. The cases cover decimal and exponent forms, values past 64
 * bits, rejected inputs and cloning.
 */
#include <gtest/gtest.h>

#include "parser/ast_sample_ratio.h"
#include "parser/parser_sample_ratio.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using vexo::sql::testing::parseWithRule;

namespace
{

using BigNum = ASTSampleRatio::BigNum;

// One expected reading. The fraction is never reduced, so "2.50" must give 250/100 and "0.5/0.25"
// must give 500/250.
struct RatioCase
{
    const char * text;
    BigNum numerator;
    BigNum denominator;
};

// Built in BigNum because 2^64 does not fit in 64 bits; the saturation cases compare against
// two_to_64 - 1.
constexpr BigNum two_to_64 = static_cast<BigNum>(1) << 64;

TEST(SampleRatio, ReadsTheExactFraction)
{
    // Fractional digits move into the denominator as a power of ten, and a negative exponent adds
    // more: "0.1e-2" is 1/10 shifted two more places, 1/1000. "1/0" is accepted with a zero
    // denominator.
    const RatioCase cases[] = {{"0.1", 1, 10},
                               {"1/10", 1, 10},
                               {"1e3", 1000, 1},
                               {"0.1e-2", 1, 1000},
                               {"2.50", 250, 100},
                               {".5", 5, 10},
                               {"5.", 5, 1},
                               {"1/0", 1, 0},
                               {"0.5/0.25", 500, 250},
                               {"1e+2", 100, 1},
                               {"1E2", 100, 1},
                               /// A value beyond 64 bits reads as 0.
                               {"18446744073709551616", 0, 1},
                               {"18446744073709551615", 18446744073709551615ULL, 1},
                               /// Powers of ten beyond 10^19 saturate to 2^64 - 1.
                               {"1e20", two_to_64 - 1, 1},
                               {"1e-20", 1, two_to_64 - 1},
                               /// An exponent outside 32 bits counts as 0.
                               {"3e99999999999", 3, 1}};
    for (const auto & c : cases)
    {
        ParserSampleRatio rule;
        auto result = parseWithRule(rule, c.text);
        ASSERT_TRUE(result.matched) << c.text;
        EXPECT_EQ(result.rest, "") << c.text;
        const auto & ratio = result.node->Cast<ASTSampleRatio>()._ratio;
        EXPECT_TRUE(ratio.numerator == c.numerator) << c.text;
        EXPECT_TRUE(ratio.denominator == c.denominator) << c.text;
    }
}

TEST(SampleRatioRejects, NonNumbersAndEmptyExponents)
{
    for (const char * text : {"abc", "'x'", "", "1e", "/2"})
    {
        // Each of these reports no match and yields no node; "1e" fails because the exponent has
        // no digits.
        ParserSampleRatio rule;
        auto result = parseWithRule(rule, text);
        EXPECT_FALSE(result.matched) << text;
        EXPECT_FALSE(result.node) << text;
    }
}

TEST(SampleRatioRejects, BadDenominatorGivesTheWholeRatioBack)
{
    ParserSampleRatio rule;
    // "1" alone would be a valid ratio, yet a slash followed by a non-number makes the whole rule
    // fail and leaves all the input unread rather than stopping after "1".
    auto result = parseWithRule(rule, "1 / x");
    EXPECT_FALSE(result.matched);
    EXPECT_EQ(result.rest, "1 / x");
}

TEST(SampleRatioClone, CopiesTheRatio)
{
    ParserSampleRatio rule;
    auto result = parseWithRule(rule, "3/7");
    ASSERT_TRUE(result.matched);
    auto copy = result.node->clone();
    EXPECT_NE(copy.get(), result.node.get());
    EXPECT_TRUE(copy->Cast<ASTSampleRatio>()._ratio.numerator == 3);
    EXPECT_TRUE(copy->Cast<ASTSampleRatio>()._ratio.denominator == 7);
}

}
