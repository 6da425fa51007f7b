/*
 * Turns integers, doubles, IP addresses and escaped strings into text appended to a WriteBuffer.
 * Integer writers format straight into the buffer's free space when it can hold the widest text of
 * the type; otherwise they format into a stack array and copy it in with write. Doubles go through
 * the shortest round-trip converter, IPv4 through a per-octet lookup table, and IPv6 by unpacking
 * its two limbs into bytes for formatIPv6. Escaping copies the runs between special bytes
 * unchanged and replaces each special byte with an escape.
 */
#include "common/write_helpers.h"

#include <cstring>
#include <limits>

#include "common/double_converter.h"
#include "common/exception.h"
#include "common/find_symbols.h"
#include "common/format_ipv6.h"

namespace vexo::sql
{

namespace
{

/// Widest text of each integer type: its most digits plus a sign for signed types.
template <typename T>
constexpr size_t maxTextLength()
{
    using Limits = std::numeric_limits<T>;
    // 30103/100000 approximates log10(2), so this is the decimal digit count plus one, plus a
    // sign. For UInt64, 64 * 30103 / 100000 = 19, plus 1 gives 20; for Int64, 63 binary digits
    // give 18 + 1 + 1 = 20.
    return static_cast<size_t>(Limits::digits) * 30103 / 100000 + 1 + (Limits::is_signed ? 1 : 0);
}

// These checks pin the bound for every width used below, so a change to the formula fails at
// compile time.
static_assert(maxTextLength<UInt64>() == 20 && maxTextLength<Int64>() == 20);
static_assert(maxTextLength<UInt128>() == 39 && maxTextLength<Int128>() == 40);
static_assert(maxTextLength<UInt256>() == 78 && maxTextLength<Int256>() == 78);

template <typename T, typename Writer>
void writeIntTextImpl(const T & x, WriteBuffer & buf, Writer && writer)
{
    constexpr size_t width = maxTextLength<T>();
    // The check is strict, so at least one byte more than the widest text stays free before the
    // writer writes past position(); the returned end becomes the new position.
    if (buf.available() > width)
        buf.position() = writer(x, buf.position());
    else
        detail::writeUIntTextFallback(x, buf);
}

template <typename T, typename Writer>
void writeFallback(const T & x, WriteBuffer & buf, Writer && writer)
{
    // The extra byte gives room beyond the widest text, matching the margin the direct path keeps.
    char tmp[maxTextLength<T>() + 1];
    const char * end = writer(x, tmp);
    buf.write(tmp, static_cast<size_t>(end - tmp));
}

// Each writer takes the value and an output pointer and returns the end of the digits written; the
// two 64-bit writers fix their parameter type, the wide ones are generic.
constexpr auto write_u64 = [](UInt64 x, char * p) { return impl::writeUIntText(x, p); };
constexpr auto write_s64 = [](Int64 x, char * p) { return impl::writeSIntText(x, p); };
constexpr auto write_wide_unsigned = [](const auto & x, char * p) { return impl::writeUIntText(x, p); };
constexpr auto write_wide_signed = [](const auto & x, char * p) { return impl::writeSIntText(x, p); };

}

namespace detail
{
void writeUIntTextFallback(UInt64 x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_u64);
}
void writeUIntTextFallback(Int64 x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_s64);
}
void writeUIntTextFallback(const UInt128 & x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_wide_unsigned);
}
void writeUIntTextFallback(const Int128 & x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_wide_signed);
}
void writeUIntTextFallback(const UInt256 & x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_wide_unsigned);
}
void writeUIntTextFallback(const Int256 & x, WriteBuffer & buf)
{
    writeFallback(x, buf, write_wide_signed);
}
}

void writeIntText(UInt64 x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_u64);
}
void writeIntText(Int64 x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_s64);
}
void writeIntText(const UInt128 & x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_wide_unsigned);
}
void writeIntText(const Int128 & x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_wide_signed);
}
void writeIntText(const UInt256 & x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_wide_unsigned);
}
void writeIntText(const Int256 & x, WriteBuffer & buf)
{
    writeIntTextImpl(x, buf, write_wide_signed);
}

String formatFloat(double x)
{
    DoubleConverter<true>::BufferType buffer;
    double_conversion::StringBuilder builder{buffer, sizeof(buffer)};
    // ToShortest reports failure through its return value, which becomes an exception; on success
    // the builder's position is the text length.
    if (!DoubleConverter<true>::instance().ToShortest(x, &builder))
        throw InternalException("Cannot print float or double number");
    const int length = builder.position();
    return String(buffer, static_cast<size_t>(length));
}

void writeFloatText(double x, WriteBuffer & buf)
{
    writeString(formatFloat(x), buf);
}

void writeIPv4Text(const IPv4 & ip, WriteBuffer & buf)
{
    const UInt32 value = ip.toUnderType();
    // Shifts 24, 16, 8, 0 take the octets most significant first, with a dot before all but the
    // first, e.g. 0xC0A80001 gives 192.168.0.1.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        if (shift != 24)
            writeChar('.', buf);
        const auto & octet = impl::one_byte_to_string_lookup_table[(value >> shift) & 0xFF];
        buf.write(octet.text, octet.length);
    }
}

void writeIPv6Text(const IPv6 & ip, WriteBuffer & buf)
{
    /// The storage bytes in order: limb 0 first, each limb least significant byte first.
    unsigned char bytes[16];
    for (size_t limb = 0; limb < 2; ++limb)
        for (size_t i = 0; i < 8; ++i)
            bytes[limb * 8 + i] = static_cast<unsigned char>(ip.toUnderType().items[limb] >> (8 * i));

    char text[IPV6_MAX_TEXT_LENGTH + 1];
    char * end = text;
    // The written length is taken from end after the call, so formatIPv6 must leave end just past
    // the text.
    formatIPv6(bytes, end, 0);
    buf.write(text, static_cast<size_t>(end - text));
}

template <char quote_character, bool escape_quote_with_quote, bool escape_backslash_with_backslash>
void writeAnyEscapedString(const char * begin, const char * end, WriteBuffer & buf)
{
    const char * pos = begin;
    while (true)
    {
        // When no listed byte remains, find_first_symbols returns end, so the final unchanged run
        // is written and the loop returns.
        const char * next = find_first_symbols<'\0', '\b', '\t', '\n', '\f', '\r', '\\', quote_character>(pos, end);
        buf.write(pos, static_cast<size_t>(next - pos));
        if (next == end)
            return;
        switch (*next)
        {
            case '\0':
                writeString("\\0", buf);
                break;
            case '\b':
                writeString("\\b", buf);
                break;
            case '\t':
                writeString("\\t", buf);
                break;
            case '\n':
                writeString("\\n", buf);
                break;
            case '\f':
                writeString("\\f", buf);
                break;
            case '\r':
                writeString("\\r", buf);
                break;
            case '\\':
                // With escape_backslash_with_backslash false, a backslash is passed through as a
                // single backslash.
                writeString(escape_backslash_with_backslash ? "\\\\" : "\\", buf);
                break;
            default: /// the quote character
                // The quote is doubled or prefixed with a backslash; only the quote character can
                // reach this branch, since it is the last searched symbol.
                writeChar(escape_quote_with_quote ? quote_character : '\\', buf);
                writeChar(quote_character, buf);
                break;
        }
        // Skips the one escaped byte, so the next search starts after it.
        pos = next + 1;
    }
}

// Only these three quote characters are instantiated, each with the default flags (backslash
// escapes for both quote and backslash).
template void writeAnyEscapedString<'\''>(const char *, const char *, WriteBuffer &);
template void writeAnyEscapedString<'"'>(const char *, const char *, WriteBuffer &);
template void writeAnyEscapedString<'`'>(const char *, const char *, WriteBuffer &);

}
