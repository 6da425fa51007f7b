/*
 * Writes the text of an IPv6 address into a caller's character buffer. It copies the 16 bytes,
 * zeroing an optional tail, and packs them into eight big-endian words. It then finds the longest
 * run of zero words to print as "::", prints the other words in hex without leading zeros, and
 * switches to dotted IPv4 for the last 32 bits of compatible or mapped addresses. The caller's
 * pointer is left on the terminating zero byte.
 */
#include "common/format_ipv6.h"

#include <cstring>

#include "base/itoa.h"

namespace vexo::sql
{

namespace
{

constexpr size_t IPV6_WORDS = 8;

void writeHexWord(char *& dst, UInt16 word)
{
    static constexpr char hex[] = "0123456789abcdef";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4)
    {
        const auto nibble = static_cast<unsigned>((word >> shift) & 0xF);
        // Leading zero nibbles are skipped, but the last nibble is always written: 0x00a0 gives
        // "a0" and 0 gives "0".
        if (nibble || started || shift == 0)
        {
            *dst++ = hex[nibble];
            started = true;
        }
    }
}

void writeDottedIPv4(char *& dst, const unsigned char * bytes)
{
    for (size_t i = 0; i < 4; ++i)
    {
        if (i)
            *dst++ = '.';
        const auto & octet = impl::one_byte_to_string_lookup_table[bytes[i]];
        std::memcpy(dst, octet.text, octet.length);
        dst += octet.length;
    }
}

}

void formatIPv6(const unsigned char * src, char *& dst, UInt8 zeroed_tail_bytes_count)
{
    constexpr size_t address_size = 16;
    if (zeroed_tail_bytes_count > address_size)
        zeroed_tail_bytes_count = address_size;

    unsigned char bytes[address_size];
    std::memcpy(bytes, src, address_size - zeroed_tail_bytes_count);
    std::memset(bytes + address_size - zeroed_tail_bytes_count, 0, zeroed_tail_bytes_count);

    UInt16 words[IPV6_WORDS];
    for (size_t i = 0; i < IPV6_WORDS; ++i)
        words[i] = static_cast<UInt16>((bytes[2 * i] << 8) | bytes[2 * i + 1]);

    /// The longest run of zero words; the first of equally long runs wins.
    struct Run
    {
        int base = -1;
        int len = 0;
    };
    Run best, cur;
    for (size_t i = 0; i < IPV6_WORDS; ++i)
    {
        if (words[i] == 0)
        {
            if (cur.base == -1)
                cur = {static_cast<int>(i), 1};
            else
                ++cur.len;
        }
        else if (cur.base != -1)
        {
            if (cur.len > best.len)
                best = cur;
            cur.base = -1;
        }
    }
    if (cur.base != -1 && cur.len > best.len)
        best = cur;
    // A lone zero word is printed as "0", not compressed: 1:0:2:3:4:5:6:7.
    if (best.len < 2)
        best.base = -1;

    for (int i = 0; i < static_cast<int>(IPV6_WORDS); ++i)
    {
        if (best.base != -1 && i >= best.base && i < best.base + best.len)
        {
            // Only the run's first word writes a colon; the colon written before the next word
            // makes "::". For 1,0,0,0,0,0,0,2 this gives "1::2", and a run starting at word 0
            // gives "::1".
            if (i == best.base)
                *dst++ = ':';
            continue;
        }
        if (i != 0)
            *dst++ = ':';
        // The first six words are zero (IPv4-compatible), or five zeros followed by ffff
        // (IPv4-mapped), as in ::ffff:1.2.3.4. The colon before the dotted part has just been
        // written.
        if (i == 6 && best.base == 0 && (best.len == 6 || (best.len == 5 && words[5] == 0xffff)))
        {
            writeDottedIPv4(dst, bytes + 12);
            *dst = '\0';
            return;
        }
        writeHexWord(dst, words[i]);
    }
    // A run that reaches the last word needs a second colon: "1::" and, for all zeros, "::".
    if (best.base != -1 && best.base + best.len == static_cast<int>(IPV6_WORDS))
        *dst++ = ':';
    *dst = '\0';
}

}
