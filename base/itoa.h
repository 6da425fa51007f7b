#pragma once

/// Decimal text of 64-, 128- and 256-bit integers, written into a caller's
/// character array without a terminator. Digits are produced two at a time
/// from a pair table; 64-bit values are split into groups of eight digits.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/wide_integer.h"

namespace impl
{

/// "00", "01", ... "99": two bytes per value below 100.
inline constexpr char digits[201] = "00010203040506070809"
                                    "10111213141516171819"
                                    "20212223242526272829"
                                    "30313233343536373839"
                                    "40414243444546474849"
                                    "50515253545556575859"
                                    "60616263646566676869"
                                    "70717273747576777879"
                                    "80818283848586878889"
                                    "90919293949596979899";

/// Decimal text of a byte value without leading zeros, with its length.
struct OneByteText
{
    char text[4];
    uint8_t length;
};

inline constexpr auto one_byte_to_string_lookup_table = [] {
    struct Table
    {
        OneByteText entries[256];
        constexpr const OneByteText & operator[](size_t i) const { return entries[i]; }
    } table{};
    for (unsigned v = 0; v < 256; ++v)
    {
        auto & entry = table.entries[v];
        uint8_t n = 0;
        if (v >= 100)
            entry.text[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10)
            entry.text[n++] = static_cast<char>('0' + v / 10 % 10);
        entry.text[n++] = static_cast<char>('0' + v % 10);
        entry.length = n;
    }
    return table;
}();

namespace convert
{
/// v / 100 for v below 10000, without a division.
inline uint32_t div100(uint32_t v)
{
    return ((v + 1) * 41943) >> 22;
}

inline char * outTwoDigits(char * p, uint32_t v)
{
    std::memcpy(p, &digits[v * 2], 2);
    return p + 2;
}

inline char * outOneOrTwoDigits(char * p, uint32_t v)
{
    if (v < 10)
    {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    return outTwoDigits(p, v);
}

/// v below 10000 as exactly four digits.
inline char * outFourDigits(char * p, uint32_t v)
{
    const uint32_t hi = div100(v);
    p = outTwoDigits(p, hi);
    return outTwoDigits(p, v - hi * 100);
}

/// v below 10^8 as exactly eight digits.
inline char * outEightDigits(char * p, uint32_t v)
{
    p = outFourDigits(p, v / 10000);
    return outFourDigits(p, v % 10000);
}

/// y below 10^8 without leading zeros.
inline char * head(char * p, uint32_t y)
{
    if (y > 9999)
    {
        const uint32_t hi = y / 10000;
        const uint32_t lo = y % 10000;
        if (hi > 99)
        {
            const uint32_t hh = div100(hi);
            p = outOneOrTwoDigits(p, hh);
            p = outTwoDigits(p, hi - hh * 100);
        }
        else
            p = outOneOrTwoDigits(p, hi);
        return outFourDigits(p, lo);
    }
    if (y > 99)
    {
        const uint32_t hi = div100(y);
        p = outOneOrTwoDigits(p, hi);
        return outTwoDigits(p, y - hi * 100);
    }
    return outOneOrTwoDigits(p, y);
}
}

/// Unsigned 64-bit value; returns the position after the last digit.
inline char * writeUIntText(uint64_t x, char * p)
{
    constexpr uint64_t e8 = 100000000ULL;
    constexpr uint64_t e16 = e8 * e8;
    if (x < e8)
        return convert::head(p, static_cast<uint32_t>(x));
    if (x < e16)
    {
        p = convert::head(p, static_cast<uint32_t>(x / e8));
        return convert::outEightDigits(p, static_cast<uint32_t>(x % e8));
    }
    p = convert::head(p, static_cast<uint32_t>(x / e16));
    p = convert::outEightDigits(p, static_cast<uint32_t>((x / e8) % e8));
    return convert::outEightDigits(p, static_cast<uint32_t>(x % e8));
}

/// Signed 64-bit value; the magnitude is taken in unsigned arithmetic, so the
/// most negative value needs no special case.
inline char * writeSIntText(int64_t x, char * p)
{
    uint64_t magnitude = static_cast<uint64_t>(x);
    if (x < 0)
    {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    return writeUIntText(magnitude, p);
}

/// Number of decimal digits of a wide unsigned value, 1 for zero.
template <size_t Bits>
int digits10(const wide::integer<Bits, unsigned> & x)
{
    if (x < 10)
        return 1;
    if (x < 100)
        return 2;
    if (x < 1000)
        return 3;
    constexpr uint64_t e12 = 1000000000000ULL;
    if (x < e12)
    {
        const auto v = static_cast<uint64_t>(x);
        if (v < 100000000ULL)
        {
            if (v < 1000000ULL)
                return v < 10000ULL ? 4 : (v < 100000ULL ? 5 : 6);
            return v < 10000000ULL ? 7 : 8;
        }
        if (v < 10000000000ULL)
            return v < 1000000000ULL ? 9 : 10;
        return v < 100000000000ULL ? 11 : 12;
    }
    return 12 + digits10(x / e12);
}

/// Wide unsigned value: the digit count first, then the digits from the end.
template <size_t Bits>
char * writeUIntText(wide::integer<Bits, unsigned> x, char * p)
{
    const int n = digits10(x);
    char * const end = p + n;
    char * pos = end;
    while (x >= 100)
    {
        const auto pair = static_cast<uint32_t>(x % 100);
        x /= 100;
        pos -= 2;
        std::memcpy(pos, &digits[pair * 2], 2);
    }
    const auto rest = static_cast<uint32_t>(x);
    if (rest < 10)
        *--pos = static_cast<char>('0' + rest);
    else
    {
        pos -= 2;
        std::memcpy(pos, &digits[rest * 2], 2);
    }
    return end;
}

/// Exact decimal text of the most negative wide signed value.
template <size_t Bits>
constexpr const char * mostNegativeText()
{
    if constexpr (Bits == 128)
        return "-170141183460469231731687303715884105728";
    else
    {
        static_assert(Bits == 256);
        return "-57896044618658097711785492504343953926634992332820282019728792003956564819968";
    }
}

template <size_t Bits>
char * writeSIntText(const wide::integer<Bits, signed> & x, char * p)
{
    using Signed = wide::integer<Bits, signed>;
    using Unsigned = wide::integer<Bits, unsigned>;
    if (x == std::numeric_limits<Signed>::min())
    {
        const char * text = mostNegativeText<Bits>();
        const size_t size = std::strlen(text);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text writers return the end; no terminator is written
        std::memcpy(p, text, size);
        return p + size;
    }
    if (x < 0)
    {
        *p++ = '-';
        return writeUIntText(Unsigned(-x), p);
    }
    return writeUIntText(Unsigned(x), p);
}

}
