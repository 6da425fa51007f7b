/*
 * Implements fixed-width integers whose arithmetic wraps modulo 2^Bits, like the built-in unsigned
 * types. Addition, subtraction and multiplication work limb by limb with explicit carries and
 * behave the same for signed and unsigned types. Sign enters only through the top bit, which
 * isNegative reads. Division turns both operands into unsigned magnitudes, divides them either by
 * one 64-bit limb or bit by bit, and then restores the signs. The numeric_limits specialization
 * builds min and max from a shift and a complement, and the aliases at the end name the four types
 * used elsewhere.
 */
#pragma once

/// Fixed-width two's-complement integers of 128 and 256 bits, stored as 64-bit
/// limbs, least significant limb first.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace wide
{

template <size_t Bits, typename Signed>
class integer
{
    static_assert(Bits % 64 == 0 && Bits >= 128, "wide::integer has whole 64-bit limbs");
    static_assert(std::is_same_v<Signed, signed> || std::is_same_v<Signed, unsigned>);

public:
    using limb_type = uint64_t;
    static constexpr size_t limbs = Bits / 64;
    // Within the class only isNegative and the conversion constructor read this; through them it
    // controls sign extension, arithmetic right shift, ordering and division.
    static constexpr bool is_signed = std::is_same_v<Signed, signed>;

    /// Least significant limb first.
    limb_type items[limbs] = {};

    constexpr integer() noexcept = default;

    /// Limbs given least significant first; missing limbs are zero.
    constexpr integer(std::initializer_list<limb_type> list) noexcept
    {
        size_t i = 0;
        for (auto limb : list)
        {
            // Limbs beyond the width are dropped, so a 128-bit value built from {lo, mid, hi}
            // keeps lo and mid.
            if (i == limbs)
                break;
            items[i++] = limb;
        }
    }

    template <std::integral T>
    constexpr integer(T value) noexcept /// NOLINT: implicit like the built-in integers
    {
        items[0] = static_cast<limb_type>(value);
        // The upper limbs take the sign of the source, so -1 as an int sets every limb to all ones
        // and the value stays -1 at any width.
        limb_type fill = 0;
        if constexpr (std::is_signed_v<T>)
            fill = value < 0 ? ~limb_type{0} : 0;
        for (size_t i = 1; i < limbs; ++i)
            items[i] = fill;
    }

    /// Conversion between widths and signedness: truncates or extends (sign
    /// extension for a signed source).
    template <size_t Bits2, typename Signed2>
    constexpr explicit integer(const integer<Bits2, Signed2> & other) noexcept
    {
        constexpr size_t other_limbs = integer<Bits2, Signed2>::limbs;
        // Only as many limbs as the narrower side has are copied. Widening a signed 128-bit -2 to
        // 256 bits copies two limbs and fills the upper two with ones.
        constexpr size_t n = other_limbs < limbs ? other_limbs : limbs;
        for (size_t i = 0; i < n; ++i)
            items[i] = other.items[i];
        limb_type fill = 0;
        if constexpr (integer<Bits2, Signed2>::is_signed)
            fill = other.isNegative() ? ~limb_type{0} : 0;
        for (size_t i = n; i < limbs; ++i)
            items[i] = fill;
    }

    template <std::integral T>
    constexpr explicit operator T() const noexcept
    {
        // bool tests every limb; any other type keeps only the low 64 bits, so 2^64 converts to 0.
        if constexpr (std::is_same_v<T, bool>)
            return !isZero();
        else
            return static_cast<T>(items[0]);
    }

    constexpr explicit operator double() const noexcept
    {
        if (isNegative())
            return -static_cast<double>(-*this);
        double result = 0;
        // Horner's scheme from the top limb, each step scaling by 2^64: {1, 1} gives 2^64 + 1. The
        // result is rounded once the value passes 2^53.
        for (size_t i = limbs; i-- > 0;)
            result = result * 18446744073709551616.0 + static_cast<double>(items[i]);
        return result;
    }

    constexpr bool isNegative() const noexcept
    {
        if constexpr (is_signed)
            return (items[limbs - 1] >> 63) != 0;
        else
            return false;
    }

    constexpr bool isZero() const noexcept
    {
        for (auto limb : items)
            if (limb)
                return false;
        return true;
    }

    /// Arithmetic.

    friend constexpr integer operator+(const integer & a, const integer & b) noexcept
    {
        integer r;
        limb_type carry = 0;
        for (size_t i = 0; i < limbs; ++i)
        {
            // The carry into each limb is 0 or 1. c1 catches the wrap from adding the incoming
            // carry and the second test catches the wrap from adding b; both cannot happen in one
            // limb. A carry out of the top limb is dropped.
            limb_type s = a.items[i] + carry;
            limb_type c1 = s < carry;
            r.items[i] = s + b.items[i];
            carry = c1 + (r.items[i] < s);
        }
        return r;
    }

    friend constexpr integer operator-(const integer & a, const integer & b) noexcept
    {
        integer r;
        limb_type borrow = 0;
        for (size_t i = 0; i < limbs; ++i)
        {
            // A borrow arises when a's limb is smaller, or when taking the incoming borrow from d
            // wraps. The top borrow is dropped, so 0 - 1 gives all ones.
            limb_type d = a.items[i] - b.items[i];
            limb_type b1 = a.items[i] < b.items[i];
            r.items[i] = d - borrow;
            borrow = b1 + (d < borrow);
        }
        return r;
    }

    friend constexpr integer operator*(const integer & a, const integer & b) noexcept
    {
        integer r;
        for (size_t i = 0; i < limbs; ++i)
        {
            unsigned __int128 carry = 0;
            for (size_t j = 0; i + j < limbs; ++j)
            {
                // cur cannot overflow, because (2^64-1)^2 + 2(2^64-1) = 2^128 - 1. Partial
                // products at or above limb index limbs are never formed, which yields the product
                // modulo 2^Bits; that is also the two's-complement product for signed values.
                unsigned __int128 cur
                    = static_cast<unsigned __int128>(a.items[i]) * b.items[j] + r.items[i + j] + carry;
                r.items[i + j] = static_cast<limb_type>(cur);
                carry = cur >> 64;
            }
        }
        return r;
    }

    /// Truncating division; the remainder takes the sign of the dividend.
    friend constexpr integer operator/(const integer & a, const integer & b)
    {
        integer q, r;
        // divMod throws std::runtime_error when the divisor is zero.
        divMod(a, b, q, r);
        return q;
    }

    friend constexpr integer operator%(const integer & a, const integer & b)
    {
        integer q, r;
        divMod(a, b, q, r);
        return r;
    }

    // Computed as 0 - x, so the most negative signed value negates to itself.
    constexpr integer operator-() const noexcept { return integer{} - *this; }
    constexpr integer operator+() const noexcept { return *this; }

    constexpr integer operator~() const noexcept
    {
        integer r;
        for (size_t i = 0; i < limbs; ++i)
            r.items[i] = ~items[i];
        return r;
    }

    friend constexpr integer operator&(const integer & a, const integer & b) noexcept
    {
        integer r;
        for (size_t i = 0; i < limbs; ++i)
            r.items[i] = a.items[i] & b.items[i];
        return r;
    }

    friend constexpr integer operator|(const integer & a, const integer & b) noexcept
    {
        integer r;
        for (size_t i = 0; i < limbs; ++i)
            r.items[i] = a.items[i] | b.items[i];
        return r;
    }

    friend constexpr integer operator^(const integer & a, const integer & b) noexcept
    {
        integer r;
        for (size_t i = 0; i < limbs; ++i)
            r.items[i] = a.items[i] ^ b.items[i];
        return r;
    }

    /// Shifts by n >= Bits give zero (or all ones for a negative signed value shifted right).
    friend constexpr integer operator<<(const integer & a, int n) noexcept
    {
        integer r;
        // A negative shift count also gives zero.
        if (n < 0 || static_cast<size_t>(n) >= Bits)
            return r;
        const size_t limb_shift = static_cast<size_t>(n) / 64;
        const unsigned bit_shift = static_cast<unsigned>(n) % 64;
        for (size_t i = limbs; i-- > limb_shift;)
        {
            limb_type v = a.items[i - limb_shift] << bit_shift;
            if (bit_shift && i - limb_shift > 0)
                v |= a.items[i - limb_shift - 1] >> (64 - bit_shift);
            r.items[i] = v;
        }
        return r;
    }

    friend constexpr integer operator>>(const integer & a, int n) noexcept
    {
        // r starts filled with the sign limb. Vacated top limbs, and counts below 0 or at least
        // Bits, therefore give 0 or all ones.
        const limb_type fill = a.isNegative() ? ~limb_type{0} : 0;
        integer r;
        for (auto & limb : r.items)
            limb = fill;
        if (n < 0 || static_cast<size_t>(n) >= Bits)
            return r;
        const size_t limb_shift = static_cast<size_t>(n) / 64;
        const unsigned bit_shift = static_cast<unsigned>(n) % 64;
        for (size_t i = 0; i + limb_shift < limbs; ++i)
        {
            limb_type v = a.items[i + limb_shift] >> bit_shift;
            // Bits entering at the top come from the next higher limb, or from the sign fill past
            // the last limb. For a 128-bit -4 >> 1 the top limb takes a one, giving -2.
            limb_type next = i + limb_shift + 1 < limbs ? a.items[i + limb_shift + 1] : fill;
            if (bit_shift)
                v |= next << (64 - bit_shift);
            r.items[i] = v;
        }
        return r;
    }

    constexpr integer & operator+=(const integer & b) noexcept { return *this = *this + b; }
    constexpr integer & operator-=(const integer & b) noexcept { return *this = *this - b; }
    constexpr integer & operator*=(const integer & b) noexcept { return *this = *this * b; }
    constexpr integer & operator/=(const integer & b) { return *this = *this / b; }
    constexpr integer & operator%=(const integer & b) { return *this = *this % b; }
    constexpr integer & operator&=(const integer & b) noexcept { return *this = *this & b; }
    constexpr integer & operator|=(const integer & b) noexcept { return *this = *this | b; }
    constexpr integer & operator^=(const integer & b) noexcept { return *this = *this ^ b; }
    constexpr integer & operator<<=(int n) noexcept { return *this = *this << n; }
    constexpr integer & operator>>=(int n) noexcept { return *this = *this >> n; }
    // The 1 converts through the implicit integral constructor.
    constexpr integer & operator++() noexcept { return *this += 1; }
    constexpr integer & operator--() noexcept { return *this -= 1; }
    constexpr integer operator++(int) noexcept
    {
        integer old = *this;
        ++*this;
        return old;
    }
    constexpr integer operator--(int) noexcept
    {
        integer old = *this;
        --*this;
        return old;
    }

    /// Comparison.

    friend constexpr bool operator==(const integer & a, const integer & b) noexcept
    {
        for (size_t i = 0; i < limbs; ++i)
            if (a.items[i] != b.items[i])
                return false;
        return true;
    }

    friend constexpr std::strong_ordering operator<=>(const integer & a, const integer & b) noexcept
    {
        // For unsigned types isNegative is always false, so only the limb loop below decides.
        if (a.isNegative() != b.isNegative())
            return a.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
        /// Same sign: two's-complement limbs compare as unsigned.
        for (size_t i = limbs; i-- > 0;)
            if (a.items[i] != b.items[i])
                return a.items[i] < b.items[i] ? std::strong_ordering::less : std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }

private:
    using unsigned_type = integer<Bits, unsigned>;

    static constexpr unsigned_type magnitude(const integer & x) noexcept
    {
        /// The magnitude of the most negative value is representable as unsigned.
        return x.isNegative() ? unsigned_type(-x) : unsigned_type(x);
    }

    // Returns the index of the highest set bit, or -1 for zero. A value with only bit 70 set is
    // found in limb 1, and 1*64 + 63 - 57 = 70.
    static constexpr int highestBit(const unsigned_type & x) noexcept
    {
        for (size_t i = limbs; i-- > 0;)
            if (x.items[i])
                return static_cast<int>(i * 64 + 63 - static_cast<size_t>(__builtin_clzll(x.items[i])));
        return -1;
    }

    static constexpr void divModUnsigned(const unsigned_type & a, const unsigned_type & b, unsigned_type & q,
                                         unsigned_type & r)
    {
        if (b.isZero())
            throw std::runtime_error("Division by zero");
        q = unsigned_type{};
        r = unsigned_type{};

        // A divisor whose upper limbs are all zero takes the single-limb path.
        bool small_divisor = true;
        for (size_t i = 1; i < limbs; ++i)
            if (b.items[i])
                small_divisor = false;

        if (small_divisor)
        {
            /// Schoolbook division by one limb, from the most significant limb down.
            const limb_type d = b.items[0];
            unsigned __int128 rem = 0;
            for (size_t i = limbs; i-- > 0;)
            {
                // rem < d, so cur / d is below 2^64 and fits one quotient limb. For example, {5,
                // 7} divided by 2 first gives limb 1 = 3 with rem 1; then cur = 2^64 + 5 gives
                // limb 0 = 2^63 + 2, and the remainder is 1.
                unsigned __int128 cur = (rem << 64) | a.items[i];
                // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): a zero divisor threw above
                q.items[i] = static_cast<limb_type>(cur / d);
                rem = cur % d;
            }
            r.items[0] = static_cast<limb_type>(rem);
            return;
        }

        /// Shift-and-subtract over the significant bits of the dividend.
        for (int bit = highestBit(a); bit >= 0; --bit)
        {
            // Each step brings the next dividend bit into r. When r reaches b, b is subtracted and
            // that quotient bit is set. A zero dividend skips the loop (highestBit is -1), leaving
            // q and r zero.
            r = r << 1;
            r.items[0] |= (a.items[bit / 64] >> (bit % 64)) & 1;
            if (r >= b)
            {
                r = r - b;
                q.items[bit / 64] |= limb_type{1} << (bit % 64);
            }
        }
    }

    static constexpr void divMod(const integer & a, const integer & b, integer & q, integer & r)
    {
        unsigned_type uq, ur;
        // Dividing magnitudes and then fixing signs truncates toward zero: -7 / 2 gives -3 and -7
        // % 2 gives -1, while 7 / -2 gives -3 and 7 % -2 gives 1.
        divModUnsigned(magnitude(a), magnitude(b), uq, ur);
        q = integer(uq);
        r = integer(ur);
        if (a.isNegative() != b.isNegative())
            q = -q;
        if (a.isNegative())
            r = -r;
    }

    template <size_t, typename>
    friend class integer;
};

}

namespace std
{

template <size_t Bits, typename Signed>
class numeric_limits<wide::integer<Bits, Signed>>
{
    using T = wide::integer<Bits, Signed>;

public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = T::is_signed;
    static constexpr bool is_integer = true;
    static constexpr bool is_exact = true;
    // Counts value bits without the sign, as for built-in integers: 127 for Int128, 256 for
    // UInt256.
    static constexpr int digits = static_cast<int>(Bits) - (T::is_signed ? 1 : 0);

    static constexpr T min() noexcept
    {
        if constexpr (T::is_signed)
            return T(1) << static_cast<int>(Bits - 1);
        else
            return T{};
    }

    static constexpr T max() noexcept
    {
        if constexpr (T::is_signed)
            return ~min();
        else
            return ~T{};
    }

    static constexpr T lowest() noexcept { return min(); }
};

}

namespace vexo::sql
{

using UInt128 = wide::integer<128, unsigned>;
using Int128 = wide::integer<128, signed>;
using UInt256 = wide::integer<256, unsigned>;
using Int256 = wide::integer<256, signed>;

}
