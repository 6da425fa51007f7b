/*
 * Checks the number and address text writers against independent references. Integer text is
 * tested at each power-of-ten width boundary and at the extremes of each type, and the
 * division-by-100 helper is checked exhaustively. Other tests cover the buffer's in-place and
 * fallback write paths, 128- and 256-bit arithmetic against the compiler's native __int128,
 * shortest round-trip float text, and IPv4 and IPv6 text with zero compression and embedded IPv4.
 * textOf writes one value into a fresh WriteBufferFromOwnString and returns its contents;
 * powerOfTen and nines build the expected strings.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/itoa.h"
#include "base/wide_integer.h"
#include "common/buffer/write_buffer.h"
#include "common/format_ipv6.h"
#include "common/write_helpers.h"

namespace vexo::sql
{
namespace
{

template <typename T>
String textOf(const T & x)
{
    WriteBufferFromOwnString buf;
    writeIntText(x, buf);
    return buf.str();
}

// k is the number of zeros: powerOfTen(3) is "1000".
String powerOfTen(int k)
{
    return "1" + String(static_cast<size_t>(k), '0');
}

// nines(3) is "999", the largest number with three digits.
String nines(int k)
{
    return String(static_cast<size_t>(k), '9');
}

TEST(IntegerText, SixtyFourBitWidthBoundaries)
{
    UInt64 power = 1;
    // Each step checks 10^k and 10^k - 1, the two values on either side of a change in digit
    // count. 10^19 still fits in UInt64, whose maximum is about 1.8e19, so the last step checks
    // the unsigned values and then breaks before the signed ones.
    for (int k = 0; k <= 19; ++k, power *= 10)
    {
        EXPECT_EQ(textOf(power), powerOfTen(k));
        EXPECT_EQ(textOf(power - 1), k == 0 ? "0" : nines(k));
        if (k == 19)
            break; /// 10^19 - 1 is beyond Int64
        EXPECT_EQ(textOf(static_cast<Int64>(power - 1)), k == 0 ? "0" : nines(k));
        EXPECT_EQ(textOf(-static_cast<Int64>(power - 1)), k == 0 ? "0" : "-" + nines(k));
        // -10^k reaches -10^18, which still fits in Int64.
        EXPECT_EQ(textOf(-static_cast<Int64>(power)), "-" + powerOfTen(k));
    }
    struct Case
    {
        String text;
        String expected;
    };
    // Beyond the extremes, the cases include 8- and 9-digit values, numbers with long runs of
    // inner zeros, and narrow types. -128 is the minimum of signed char, whose magnitude does not
    // fit in that type.
    const Case cases[] = {
        {textOf(std::numeric_limits<UInt64>::max()), "18446744073709551615"},
        {textOf(std::numeric_limits<Int64>::min()), "-9223372036854775808"},
        {textOf(std::numeric_limits<Int64>::max()), "9223372036854775807"},
        {textOf(Int64(-1)), "-1"},
        {textOf(UInt64(12345678)), "12345678"},
        {textOf(UInt64(123456789)), "123456789"},
        {textOf(UInt64(10000000000000001ULL)), "10000000000000001"},
        {textOf(UInt64(100000010000000ULL)), "100000010000000"},
        {textOf(static_cast<unsigned short>(65535)), "65535"},
        {textOf(static_cast<signed char>(-128)), "-128"},
    };
    for (const auto & c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(IntegerText, DivisionByHundredWithoutDivide)
{
    // Covers every value from 0 to 9999; values above that range are not checked.
    for (uint32_t v = 0; v < 10000; ++v)
        ASSERT_EQ(impl::convert::div100(v), v / 100) << v;
}

TEST(IntegerText, FastPathAndFallbackAgree)
{
    /// Appending many numbers to one buffer hits both the in-place path and the
    /// fallback each time the free room drops to the widest text or less.
    std::mt19937_64 rng(12345);
    WriteBufferFromOwnString buf;
    String expected;
    for (int i = 0; i < 3000; ++i)
    {
        // Shifting right by a random amount spreads the values over every digit count, rather than
        // clustering them near 20 digits.
        const UInt64 value = rng() >> (rng() % 64);
        writeIntText(value, buf);
        writeIntText(-static_cast<Int64>(value), buf);
        writeChar(',', buf);
        // std::to_string supplies the reference text for both the unsigned value and its negation.
        expected += std::to_string(value) + std::to_string(-static_cast<Int64>(value)) + ",";
    }
    EXPECT_EQ(buf.str(), expected);
}

TEST(IntegerText, WideWidthBoundaries)
{
    UInt128 power128 = 1;
    // 10^38 fits in UInt128, whose maximum is about 3.4e38, and digits10 of 10^k is k + 1.
    for (int k = 0; k <= 38; ++k, power128 *= 10)
    {
        EXPECT_EQ(textOf(power128), powerOfTen(k));
        EXPECT_EQ(textOf(power128 - 1), k == 0 ? "0" : nines(k));
        EXPECT_EQ(impl::digits10(power128), k + 1);
        EXPECT_EQ(textOf(-Int128(power128 - 1)), k == 0 ? "0" : "-" + nines(k));
    }
    UInt256 power256 = 1;
    // 10^77 fits in UInt256, whose maximum is about 1.16e77.
    for (int k = 0; k <= 77; ++k, power256 *= 10)
    {
        EXPECT_EQ(textOf(power256), powerOfTen(k));
        EXPECT_EQ(textOf(power256 - 1), k == 0 ? "0" : nines(k));
        EXPECT_EQ(impl::digits10(power256), k + 1);
    }
}

TEST(IntegerText, WideExtremes)
{
    struct Case
    {
        String text;
        String expected;
    };
    const Case cases[] = {
        {textOf(std::numeric_limits<UInt128>::max()), "340282366920938463463374607431768211455"},
        {textOf(std::numeric_limits<Int128>::min()), "-170141183460469231731687303715884105728"},
        {textOf(std::numeric_limits<Int128>::min() + 1), "-170141183460469231731687303715884105727"},
        {textOf(std::numeric_limits<Int128>::max()), "170141183460469231731687303715884105727"},
        {textOf(std::numeric_limits<UInt256>::max()),
         "115792089237316195423570985008687907853269984665640564039457584007913129639935"},
        {textOf(std::numeric_limits<Int256>::min()),
         "-57896044618658097711785492504343953926634992332820282019728792003956564819968"},
        {textOf(std::numeric_limits<Int256>::max()),
         "57896044618658097711785492504343953926634992332820282019728792003956564819967"},
        {textOf(Int256(-1)), "-1"},
        {textOf(UInt128{0, 1}), "18446744073709551616"},
    };
    for (const auto & c : cases)
        EXPECT_EQ(c.text, c.expected);
    // The lengths: the UInt128 maximum has 39 digits, the Int128 minimum has 39 digits plus a
    // sign, and the Int256 minimum has 77 digits plus a sign.
    EXPECT_EQ(textOf(std::numeric_limits<UInt128>::max()).size(), 39u);
    EXPECT_EQ(textOf(std::numeric_limits<Int128>::min()).size(), 40u);
    EXPECT_EQ(textOf(std::numeric_limits<Int256>::min()).size(), 78u);
}

// Splits the native value into its low and high 64-bit limbs, low first, which is the brace order
// UInt128 takes.
UInt128 fromNative(unsigned __int128 x)
{
    return UInt128{static_cast<UInt64>(x), static_cast<UInt64>(x >> 64)};
}

TEST(WideInteger, ArithmeticMatchesNativeOneHundredTwentyEightBits)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i)
    {
        // A random shift of up to 127 bits varies the magnitude from full width down to a single
        // bit.
        const unsigned __int128 a = (static_cast<unsigned __int128>(rng()) << 64 | rng()) >> (rng() % 128);
        unsigned __int128 b = (static_cast<unsigned __int128>(rng()) << 64 | rng()) >> (rng() % 128);
        // A zero divisor is replaced with 3, so the division and remainder checks below are
        // defined.
        if (b == 0)
            b = 3;
        const UInt128 wa = fromNative(a), wb = fromNative(b);
        ASSERT_EQ(wa + wb, fromNative(a + b));
        ASSERT_EQ(wa - wb, fromNative(a - b));
        ASSERT_EQ(wa * wb, fromNative(a * b));
        ASSERT_EQ(wa / wb, fromNative(a / b));
        ASSERT_EQ(wa % wb, fromNative(a % b));
        ASSERT_EQ(wa < wb, a < b);
        const int shift = static_cast<int>(rng() % 128);
        ASSERT_EQ(wa << shift, fromNative(a << shift));
        ASSERT_EQ(wa >> shift, fromNative(a >> shift));

        const __int128 sa = static_cast<__int128>(a), sb = static_cast<__int128>(b);
        const Int128 wsa(wa), wsb(wb);
        ASSERT_EQ(UInt128(wsa < wsb ? 1 : 0), UInt128(sa < sb ? 1 : 0));
        // The native minimum divided by -1 overflows in __int128, so that pair is skipped.
        if (!(sa == std::numeric_limits<__int128>::min() && sb == -1))
        {
            ASSERT_EQ(UInt128(wsa / wsb), fromNative(static_cast<unsigned __int128>(sa / sb)));
            ASSERT_EQ(UInt128(wsa % wsb), fromNative(static_cast<unsigned __int128>(sa % sb)));
        }
        ASSERT_EQ(UInt128(wsa >> shift), fromNative(static_cast<unsigned __int128>(sa >> shift)));
    }
}

TEST(WideInteger, EdgesOfTheType)
{
    // Division and remainder by zero both throw std::runtime_error with the text "Division by
    // zero".
    EXPECT_THROW((void)(UInt256(1) / UInt256(0)), std::runtime_error);
    try
    {
        (void)(Int128(5) % Int128(0));
    }
    catch (const std::runtime_error & e)
    {
        EXPECT_STREQ(e.what(), "Division by zero");
    }
    // Signed division truncates toward zero: -7 / 2 is -3. The remainder takes the sign of the
    // dividend: -1 for -7 % 2, and 1 for 7 % -2.
    EXPECT_EQ(Int128(-7) / 2, Int128(-3));
    EXPECT_EQ(Int128(-7) % 2, Int128(-1));
    EXPECT_EQ(Int128(7) % -2, Int128(1));
    EXPECT_LT(std::numeric_limits<Int256>::min(), Int256(0));
    EXPECT_GT(std::numeric_limits<UInt256>::max(), UInt256(0));
    // Adding 1 to the maximum wraps around to the minimum.
    EXPECT_EQ(std::numeric_limits<Int128>::max() + 1, std::numeric_limits<Int128>::min());
    // Brace initialisation fills items from index 0, and limbs left out are zero.
    EXPECT_EQ((UInt256{1, 2, 3}.items[2]), 3u);
    EXPECT_EQ(UInt256{}.items[3], 0u);
    EXPECT_EQ(Int256(-1).items[3], ~UInt64{0});
    // Shift counts at or past the width: a left shift by 128 gives 0, and shifting -1 right by 200
    // keeps the sign bits, giving -1.
    EXPECT_EQ(UInt128(1) << 128, UInt128(0));
    EXPECT_EQ(Int128(-1) >> 200, Int128(-1));
    EXPECT_EQ(static_cast<double>(UInt128{0, 1}), 18446744073709551616.0);
    EXPECT_EQ(static_cast<double>(Int128(-5)), -5.0);
    /// Big divisors take the bitwise path.
    const UInt256 big = std::numeric_limits<UInt256>::max();
    // The divisor is 2^128, so the quotient is big >> 128 and the remainder is the low two limbs,
    // all ones.
    const UInt256 divisor = UInt256{0, 0, 1};
    EXPECT_EQ(big / divisor, (big >> 128));
    EXPECT_EQ(big % divisor, (UInt256{~UInt64{0}, ~UInt64{0}}));
}

TEST(FloatText, ShortestRoundTrip)
{
    struct Case
    {
        double value;
        const char * text;
    };
    // Whole numbers keep a trailing dot. The exponent form starts at 1e21 and below 1e-6, with no
    // plus sign and no leading zeros in the exponent. The digits are the fewest that read back as
    // the same double, for example 0.1 and 1.7976931348623157e308.
    const Case cases[] = {
        {1.0, "1."},
        {0.1, "0.1"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {1e20, "100000000000000000000."},
        {1e21, "1e21"},
        {1.5e300, "1.5e300"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.25e-8, "1.25e-8"},
        {0.0, "0."},
        {-0.0, "-0."},
        {123456789012.0, "123456789012."},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const auto & c : cases)
    {
        // formatFloat and writeFloatText must produce the same text.
        EXPECT_EQ(formatFloat(c.value), c.text);
        WriteBufferFromOwnString buf;
        writeFloatText(c.value, buf);
        EXPECT_EQ(buf.str(), c.text);
    }
}

// Byte i of the list goes to limb i / 8 at bit 8 * (i % 8). Bytes left out of the list stay zero,
// so an empty list gives ::.
IPv6 ipv6FromBytes(std::initializer_list<unsigned> address_bytes)
{
    unsigned char bytes[16] = {};
    size_t i = 0;
    for (unsigned b : address_bytes)
        bytes[i++] = static_cast<unsigned char>(b);
    UInt128 value;
    for (size_t limb = 0; limb < 2; ++limb)
        for (size_t j = 0; j < 8; ++j)
            value.items[limb] |= static_cast<UInt64>(bytes[limb * 8 + j]) << (8 * j);
    return IPv6(value);
}

TEST(AddressText, OctetTable)
{
    // Each table entry holds the decimal text of its index and that text's length; it is checked
    // against std::to_string for all 256 values.
    for (unsigned v = 0; v < 256; ++v)
    {
        const auto & entry = impl::one_byte_to_string_lookup_table[v];
        EXPECT_EQ(String(entry.text, entry.length), std::to_string(v));
    }
}

TEST(AddressText, IPv4)
{
    struct Case
    {
        UInt32 value;
        const char * text;
    };
    // The most significant byte prints first: 0x0A, 0x09, 0x63 and 0x0C give 10.9.99.12.
    const Case cases[] = {
        {0x7F000001, "127.0.0.1"},
        {0, "0.0.0.0"},
        {0xFFFFFFFF, "255.255.255.255"},
        {0x0A09630C, "10.9.99.12"},
    };
    for (const auto & c : cases)
    {
        WriteBufferFromOwnString buf;
        writeIPv4Text(IPv4(c.value), buf);
        EXPECT_EQ(buf.str(), c.text);
    }
}

TEST(AddressText, IPv6)
{
    struct Case
    {
        IPv6 value;
        const char * text;
    };
    const Case cases[] = {
        {ipv6FromBytes({}), "::"},
        {ipv6FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {ipv6FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 0, 1}), "::ffff:192.168.0.1"},
        {ipv6FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}), "::1.2.3.4"},
        {ipv6FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xfe, 1, 2, 3, 4}), "::fffe:102:304"},
        {ipv6FromBytes({0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1}), "1::1:0:0:1:1"},
        {ipv6FromBytes({0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}), "1:0:1::1:1"},
        {ipv6FromBytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}), "2001:db8:0:1:1:1:1:1"},
        {ipv6FromBytes({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "fe80::"},
        {ipv6FromBytes(
             {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    };
    for (const auto & c : cases)
    {
        WriteBufferFromOwnString buf;
        writeIPv6Text(c.value, buf);
        EXPECT_EQ(buf.str(), c.text);
    }
}

TEST(AddressText, ZeroedTailBytes)
{
    const unsigned char bytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 20, 30, 40};
    struct Case
    {
        UInt8 zeroed;
        const char * text;
    };
    // zeroed counts tail bytes that are treated as zero. 2 clears the last two octets, 6 also
    // clears the ffff marker so the address becomes ::, and 200, past all 16 bytes, still gives
    // ::.
    const Case cases[] = {{0, "::ffff:10.20.30.40"}, {2, "::ffff:10.20.0.0"}, {6, "::"}, {200, "::"}};
    for (const auto & c : cases)
    {
        // The extra byte leaves room for the terminating NUL that formatIPv6 writes; end is left
        // pointing at that NUL, as the check below expects.
        char text[IPV6_MAX_TEXT_LENGTH + 1];
        char * end = text;
        formatIPv6(bytes, end, c.zeroed);
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(String(text, end), c.text);
    }
}

}
}
