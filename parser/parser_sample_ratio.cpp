/*
 * Turns the text of a SAMPLE or OFFSET number into an exact fraction instead of a floating value.
 * parseImpl passes the raw characters of each number token to parseDecimal. parseDecimal splits
 * them with readUnsigned and readExponent into integer, fraction and exponent parts, then scales
 * numerator or denominator by factors from powerOfTen. A second number after a slash is divided in
 * by cross-multiplying the two fractions. The Expected set is never filled here, so a failed parse
 * leaves no hint of what was wanted.
 */
#include "parser/parser_sample_ratio.h"

#include <cstdint>
#include <limits>

#include "parser/ast_sample_ratio.h"

namespace vexo::sql
{

namespace
{

using Rational = ASTSampleRatio::Rational;
using BigNum = ASTSampleRatio::BigNum;

/// Reads [+]digits from [begin, end) into value. A value that would exceed
/// 64 bits stops the read at the digit that overflowed and reads as 0.
/// Returns the number of characters consumed.
size_t readUnsigned(const char * begin, const char * end, uint64_t & value)
{
    const char * p = begin;
    uint64_t result = 0;
    // A leading plus is accepted and counted in the returned length, so "+" alone reads as 0 with
    // one character consumed.
    if (p < end && *p == '+')
        ++p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Checks that result * 10 + digit fits before computing it. With result
        // 1844674407370955161, digit 5 still fits and gives 2^64 - 1, while digit 6 fails because
        // (2^64 - 1 - 6) / 10 is 1844674407370955160.
        if (result > (std::numeric_limits<uint64_t>::max() - digit) / 10)
        {
            value = 0;
            // The returned count excludes the overflowing digit and every digit after it.
            return static_cast<size_t>(p - begin);
        }
        result = result * 10 + digit;
    }
    value = result;
    return static_cast<size_t>(p - begin);
}

/// Reads signs and digits of an exponent. Returns the characters consumed;
/// a sign without digits, repeated signs or a value outside 32 bits give 0.
size_t readExponent(const char * begin, const char * end, int64_t & exponent)
{
    const char * p = begin;
    int signs = 0;
    bool negative = false;
    // Every sign is consumed and counted, and the last one sets the sign; "+-5" consumes three
    // characters but yields 0 because two signs were seen.
    for (; p < end && (*p == '+' || *p == '-'); ++p)
    {
        negative = *p == '-';
        ++signs;
    }

    int64_t value = 0;
    bool digits = false;
    bool out_of_range = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        digits = true;
        if (!out_of_range)
        {
            value = value * 10 + (*p - '0');
            // Accumulation stops once the magnitude passes 2^31, the largest magnitude an int32
            // can hold (as -2147483648), so value cannot overflow int64; later digits are still
            // consumed.
            if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
                out_of_range = true;
        }
    }

    if (negative)
        value = -value;
    // A rejected exponent still reports its consumed length. The caller only fails on a zero
    // length, so "e+" comes back as exponent 0 with one character consumed.
    if (!digits || signs > 1 || out_of_range || value > std::numeric_limits<int32_t>::max()
        || value < std::numeric_limits<int32_t>::min())
        value = 0;
    exponent = value;
    return static_cast<size_t>(p - begin);
}

/// 10^n, exact for n up to 19; larger powers saturate to 2^64 - 1.
uint64_t powerOfTen(int64_t n)
{
    static constexpr uint64_t powers[20] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};
    // Negative n also saturates, but parseDecimal only passes non-negative counts.
    if (n >= 0 && n < 20)
        return powers[n];
    return std::numeric_limits<uint64_t>::max();
}

/// integer[.fraction][e[+|-]exponent] from [begin, end) into an exact fraction.
bool parseDecimal(const char * begin, const char * end, Rational & result)
{
    const char * p = begin;

    uint64_t integer_part = 0;
    const size_t integer_chars = readUnsigned(p, end, integer_part);
    p += integer_chars;

    uint64_t fraction = 0;
    size_t fraction_digits = 0;
    // The dot branch runs even with no integer digits, so ".5" and "5." are both accepted; only
    // text with neither digits nor a dot fails.
    if (p < end && *p == '.')
    {
        ++p;
        fraction_digits = readUnsigned(p, end, fraction);
        p += fraction_digits;
    }
    else if (integer_chars == 0)
        return false;

    int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p == end)
            return false;
        const size_t exponent_chars = readExponent(p, end, exponent);
        if (exponent_chars == 0)
            return false;
    }

    // Example "12.5e-2": integer 12, fraction 5, one fraction digit, scale 10, numerator 125,
    // denominator 10. The exponent -2 then makes the denominator 10 * 100 = 1000, giving 125/1000.
    const uint64_t scale = powerOfTen(static_cast<int64_t>(fraction_digits));
    const uint64_t numerator = integer_part * scale + fraction; /// modulo 2^64, as specified
    result.numerator = numerator;
    result.denominator = scale;

    // An exponent above 19 in either direction multiplies by the saturated 2^64 - 1 from
    // powerOfTen.
    if (exponent > 0)
        result.numerator = static_cast<BigNum>(numerator) * powerOfTen(exponent);
    else if (exponent < 0)
        result.denominator = static_cast<BigNum>(scale) * powerOfTen(-exponent);
    return true;
}

}

const char * ParserSampleRatio::getName() const
{
    return "sample ratio or offset";
}

/// decimal [/ decimal]
bool ParserSampleRatio::parseImpl(Pos & pos, ASTPtr & node, Expected & /*expected*/)
{
    Rational numerator;
    // Works on the current token's raw characters; the token's type is not checked before parsing.
    if (!parseDecimal(pos->_begin, pos->_end, numerator))
        return false;
    ++pos;

    Rational result = numerator;
    // a/b becomes a.numerator * b.denominator over a.denominator * b.numerator; for 0.1/2 that is
    // (1 * 1) over (10 * 2), giving 1/20.
    if (pos->_type == TokenType::Slash)
    {
        ++pos;
        Rational denominator;
        if (!parseDecimal(pos->_begin, pos->_end, denominator))
            return false;
        ++pos;
        result.numerator = numerator.numerator * denominator.denominator;
        result.denominator = numerator.denominator * denominator.numerator;
    }

    node = std::make_shared<ASTSampleRatio>(result);
    return true;
}

}
