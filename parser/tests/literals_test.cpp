/*
 * Checks how the literal rules turn one token, or a sign and a number, into ASTLiteral nodes.
 * ParserLiteral is tested for each kind, ParserNumber for integer and floating forms and for
 * refusals, ParserUnsignedInteger for plain decimals, and ParserStringLiteral for quoted, hex,
 * binary and dollar-quoted strings. Most cases go through checkLiteral, which runs a rule with
 * runRule over the whole input and compares the value's type, the printed tree and the kept source
 * text. Floating values keep their text without the sign, while integers, NULL and booleans keep
 * none. A last test checks that a cloned literal does not share its value with its source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::expects;
using testing::parseAndPrint;
using testing::runRule;
using Which = FieldVal::Types::Which;

const ASTLiteral & literalOf(const testing::RuleOutcome & outcome)
{
    // Callers use this only on a parse already asserted to have consumed all input, so the node it
    // casts is present.
    return outcome.node->Cast<ASTLiteral>();
}

struct LiteralCase
{
    const char * input;
    Which type;
    // The tree as testing::printTree renders it, which can differ from the input: "null" prints as
    // NULL and "0x1F" as 31.
    const char * printed;
    const char * origin; /// null: no kept text
};

void checkLiteral(IParser & parser, const LiteralCase & c)
{
    auto outcome = runRule(parser, c.input);
    // ASSERT ends this call at the first input that is not fully consumed, so no later check reads
    // the node of a failed parse.
    ASSERT_TRUE(outcome.consumed_all) << c.input;
    const auto & literal = literalOf(outcome);
    EXPECT_EQ(literal._value.getType(), c.type) << c.input;
    EXPECT_EQ(testing::printTree(outcome.node), c.printed) << c.input;
    // With an expected origin, both its presence and its text are checked. With a null one the
    // literal must keep no text at all, so a rule that starts keeping text for integers fails
    // here.
    if (c.origin)
    {
        ASSERT_TRUE(literal._origin_str.has_value()) << c.input;
        EXPECT_EQ(*literal._origin_str, c.origin) << c.input;
    }
    else
        EXPECT_FALSE(literal._origin_str.has_value()) << c.input;
}

TEST(LiteralTest, EachKindThroughParserLiteral)
{
    ParserLiteral literal;
    // Strings and the floating specials inf and NaN keep their text as written, while NULL,
    // integers and booleans keep none. The printed form folds the letter case of NULL and of the
    // booleans.
    const LiteralCase cases[] = {
        {"NULL", Which::Null, "NULL", nullptr},   {"null", Which::Null, "NULL", nullptr},
        {"1", Which::UInt64, "1", nullptr},       {"true", Which::Bool, "true", nullptr},
        {"FALSE", Which::Bool, "false", nullptr}, {"'x'", Which::String, "'x'", "'x'"},
        {"inf", Which::Float64, "inf", "inf"},    {"NaN", Which::Float64, "nan", "NaN"},
    };
    for (const auto & c : cases)
        checkLiteral(literal, c);
    // A bare word is not a literal, and parseAndPrint renders the failed parse as <failed>.
    EXPECT_EQ(parseAndPrint(literal, "abc"), "<failed>");
}

TEST(NumberTest, IntegerForms)
{
    ParserNumber number;
    // A leading minus gives Int64 only for a nonzero magnitude, so "-0" stays UInt64 0. A plus
    // sign is dropped, leading zeros and underscores between digits are read over, and 0x or 0b in
    // either case select base 16 or 2. Both ends of the integer ranges fit exactly: 2^64-1 as
    // UInt64 and -2^63 as Int64.
    const LiteralCase cases[] = {
        {"-5", Which::Int64, "-5", nullptr},
        {"-0", Which::UInt64, "0", nullptr},
        {"+5", Which::UInt64, "5", nullptr},
        {"007", Which::UInt64, "7", nullptr},
        {"0", Which::UInt64, "0", nullptr},
        {"000", Which::UInt64, "0", nullptr},
        {"1_000", Which::UInt64, "1000", nullptr},
        {"0x1F", Which::UInt64, "31", nullptr},
        {"0X1f", Which::UInt64, "31", nullptr},
        {"0b101", Which::UInt64, "5", nullptr},
        {"0B101", Which::UInt64, "5", nullptr},
        {"18446744073709551615", Which::UInt64, "18446744073709551615", nullptr},
        {"-9223372036854775808", Which::Int64, "-9223372036854775808", nullptr},
        {"-0x10", Which::Int64, "-16", nullptr},
    };
    for (const auto & c : cases)
        checkLiteral(number, c);
}

TEST(NumberTest, FloatingPointFormsKeepTheirText)
{
    ParserNumber number;
    // One past either integer range falls back to Float64: 18446744073709551616 is 2^64 and
    // -9223372036854775809 is -2^63-1. The kept text never carries the sign, as "-1.5" keeping
    // "1.5" and "-inf" keeping "inf" show. Hexadecimal floats with a p exponent are read too.
    const LiteralCase cases[] = {
        {"18446744073709551616", Which::Float64, "1.8446744073709552e+19", "18446744073709551616"},
        {"-9223372036854775809", Which::Float64, "-9.2233720368547758e+18", "9223372036854775809"},
        {"1_000.5", Which::Float64, "1000.5", "1000.5"},
        {"-1.5", Which::Float64, "-1.5", "1.5"},
        {"0.5", Which::Float64, "0.5", "0.5"},
        {"1e3", Which::Float64, "1000", "1e3"},
        {"0x1p-2", Which::Float64, "0.25", "0x1p-2"},
        {"-inf", Which::Float64, "-inf", "inf"},
        {"Infinity", Which::Float64, "inf", "Infinity"},
    };
    for (const auto & c : cases)
        checkLiteral(number, c);

    // Minus zero written as a float must keep its sign bit, unlike the integer "-0" above.
    auto negative_zero = runRule(number, "-0.0");
    ASSERT_TRUE(negative_zero.consumed_all);
    EXPECT_TRUE(std::signbit(literalOf(negative_zero)._value.get<Float64>()));
}

TEST(NumberTest, Refusals)
{
    ParserNumber number;
    struct FailCase
    {
        std::string input;
        bool expects_number;
    };
    // 1e400 and 1e-400 lie beyond double range in each direction. They are refused rather than
    // turned into infinity or zero.
    const FailCase cases[] = {
        {"0b102", false}, /// a bad binary number fails silently
        {"1e400", true},
        {"1e-400", true},
        {"abc", true},
        {"'1'", true},
        {"-", false},                         /// nothing after the sign
        {"1." + std::string(318, '0'), true}, /// 320 bytes
    };
    for (const auto & c : cases)
    {
        auto outcome = runRule(number, c.input);
        EXPECT_FALSE(outcome.matched) << c.input;
        EXPECT_FALSE(outcome.node) << c.input;
        /// "number" is always recorded by the rule itself; only a second
        /// recording at a later token tells the two failures apart.
        if (!c.expects_number)
            continue;
        EXPECT_TRUE(expects(outcome, "number")) << c.input;
    }

    // "1." and 317 zeros make 319 bytes, one under the refused case above. So the length limit
    // falls between 319 and 320 bytes, and this value is still read as exactly 1.0.
    auto longest = runRule(number, "1." + std::string(317, '0'));
    ASSERT_TRUE(longest.consumed_all);
    EXPECT_EQ(literalOf(longest)._value.get<Float64>(), 1.0);
}

TEST(NumberTest, TokenRangeIncludesTheSign)
{
    ParserNumber number;
    // A sign read by ParserNumber belongs to the literal, even with a blank between the sign and
    // the digits.
    const auto outcome = runRule(number, "- 5");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & literal = outcome.node->Cast<ASTLiteral>();
    ASSERT_TRUE(literal._begin && literal._end);
    // _end is one past the last token read: the sign is token 0 and the digits token 1, so _end
    // sits at 2. The string tests below see 1 for a single token.
    EXPECT_EQ(literal._begin->GetIndex(), 0u);
    EXPECT_EQ(literal._end->GetIndex(), 2u);
    EXPECT_EQ(literal._value.get<Int64>(), -5);
}

TEST(NumberTest, SignsInExpressionsAreOperators)
{
    /// Inside an expression the minus is an operator and the number stays unsigned.
    ParserExpression expression;
    // In an expression a minus becomes negate and a unary plus vanishes. Literals that
    // ParserNumber alone reads, such as 2^64 and 1_000.5, parse the same inside an expression.
    const std::pair<const char *, const char *> cases[] = {
        {"-5", "negate(5)"},
        {"- 5", "negate(5)"},
        {"+5", "5"},
        {"-1.5", "negate(1.5)"},
        {"-inf", "negate(inf)"},
        {"1 - 5", "minus(1, 5)"},
        {"18446744073709551616", "1.8446744073709552e+19"},
        {"1_000.5", "1000.5"},
    };
    for (const auto & [input, printed] : cases)
        EXPECT_EQ(parseAndPrint(expression, input), printed) << input;
}

TEST(UnsignedIntegerTest, DecimalDigitsOnly)
{
    ParserUnsignedInteger unsigned_integer;
    checkLiteral(unsigned_integer, {"42", Which::UInt64, "42", nullptr});
    checkLiteral(unsigned_integer, {"18446744073709551615", Which::UInt64, "18446744073709551615", nullptr});
    // Only plain decimal digits that fit in UInt64 are accepted. Underscores, prefixes, fractions,
    // signs and 2^64 are all refused, and each refusal records "unsigned integer".
    for (const char * input : {"1_000", "0x10", "1.5", "-1", "18446744073709551616", "abc", "'1'"})
    {
        auto outcome = runRule(unsigned_integer, input);
        EXPECT_FALSE(outcome.matched) << input;
        EXPECT_TRUE(expects(outcome, "unsigned integer")) << input;
    }
    // Empty input fails too; no expectation is checked for it.
    EXPECT_FALSE(runRule(unsigned_integer, "").matched);
}

struct StringCase
{
    const char * input;
    std::string value;
};

TEST(StringLiteralTest, DecodedValueAndTextAsWritten)
{
    ParserStringLiteral string_literal;
    // An odd count of hex digits is read as if led by a zero, so x'414' gives bytes 04 and 14. A
    // dollar quote ends only at the same tag, so a lone $ inside it stays in the value.
    const StringCase cases[] = {
        {"'it''s'", "it's"},
        {"'a\\nb'", "a\nb"},
        {"''", ""},
        {"x'414'", std::string("\x04\x14", 2)},
        {"X'4142'", "AB"},
        {"x''", ""},
        {"b'1000001'", "A"},
        {"b'00000000'", std::string(1, '\0')},
        {"b'0000000000000101'", std::string("\x00\x05", 2)},
        {"b'00000000101'", "\x05"},
        {"b''", ""},
        {"b'0'", std::string(1, '\0')},
        {"$tag$a$b$tag$", "a$b"},
        {"$$x$$", "x"},
    };
    for (const auto & c : cases)
    {
        auto outcome = runRule(string_literal, c.input);
        ASSERT_TRUE(outcome.consumed_all) << c.input;
        const auto & literal = literalOf(outcome);
        EXPECT_EQ(literal._value.get<String>(), c.value) << c.input;
        ASSERT_TRUE(literal._origin_str.has_value());
        // The kept text is the literal exactly as written, quotes and prefix included.
        EXPECT_EQ(*literal._origin_str, c.input);
        ASSERT_TRUE(literal._begin && literal._end);
        // Every case here is a single token, prefix and all, so _end is index 1.
        EXPECT_EQ(literal._end->GetIndex(), 1u);
    }

    // Numbers, bare words, double-quoted text and NULL are not string literals.
    for (const char * input : {"1", "abc", "\"dq\"", "NULL"})
    {
        auto outcome = runRule(string_literal, input);
        EXPECT_FALSE(outcome.matched) << input;
    }
}

TEST(LiteralCloneTest, CopiesValueAndText)
{
    ParserLiteral literal;
    auto outcome = runRule(literal, "'abc'");
    ASSERT_TRUE(outcome.matched);
    // clone must deep-copy. Changing the original's value afterwards leaves the copy with "abc",
    // and the copy has its own kept text too.
    auto copy = outcome.node->clone();
    ASSERT_NE(copy, outcome.node);
    outcome.node->Cast<ASTLiteral>()._value = FieldVal(String("changed"));
    EXPECT_EQ(copy->Cast<ASTLiteral>()._value.get<String>(), "abc");
    EXPECT_EQ(*copy->Cast<ASTLiteral>()._origin_str, "'abc'");
}

}
}
