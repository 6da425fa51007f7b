/*
 * Finds the first byte in a range that equals any of a compile-time set of characters. It compares
 * 16 bytes per step with SSE2 and checks the remaining tail one byte at a time. The non-const
 * overload forwards to the const one.
 */
#pragma once

#include <emmintrin.h>

namespace vexo::sql
{

/// The first byte in [begin, end) equal to one of `symbols`, or `end`.
/// Scans 16 bytes at a time.
template <char... symbols>
inline const char * find_first_symbols(const char * begin, const char * end)
{
    while (end - begin >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin));
        __m128i matches = _mm_setzero_si128();
        ((matches = _mm_or_si128(matches, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(symbols)))), ...);
        const int mask = _mm_movemask_epi8(matches);
        if (mask)
            return begin + __builtin_ctz(static_cast<unsigned>(mask));
        begin += 16;
    }
    // Fewer than 16 bytes remain, and a 16-byte load here would read past end.
    for (; begin < end; ++begin)
        if (((*begin == symbols) || ...))
            return begin;
    return end;
}

template <char... symbols>
inline char * find_first_symbols(char * begin, char * end)
{
    return const_cast<char *>(
        find_first_symbols<symbols...>(const_cast<const char *>(begin), const_cast<const char *>(end)));
}

}
