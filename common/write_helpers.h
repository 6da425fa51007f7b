#pragma once

#include <concepts>
#include <string_view>

#include "base/itoa.h"
#include "base/types.h"
#include "base/wide_integer.h"
#include "common/buffer/write_buffer.h"
#include "common/ip_types.h"

namespace vexo::sql
{

inline void writeChar(char x, WriteBuffer & buf)
{
    buf.write(x);
}

inline void writeString(std::string_view s, WriteBuffer & buf)
{
    buf.write(s.data(), s.size());
}

inline void writeCString(const char * s, WriteBuffer & buf)
{
    writeString(std::string_view(s), buf);
}

namespace detail
{
/// Formats into a local array and appends it with the buffer's write.
void writeUIntTextFallback(UInt64 x, WriteBuffer & buf);
void writeUIntTextFallback(Int64 x, WriteBuffer & buf);
void writeUIntTextFallback(const UInt128 & x, WriteBuffer & buf);
void writeUIntTextFallback(const Int128 & x, WriteBuffer & buf);
void writeUIntTextFallback(const UInt256 & x, WriteBuffer & buf);
void writeUIntTextFallback(const Int256 & x, WriteBuffer & buf);
}

/// Decimal text of an integer of any width (a "-" for negative values).
void writeIntText(UInt64 x, WriteBuffer & buf);
void writeIntText(Int64 x, WriteBuffer & buf);
void writeIntText(const UInt128 & x, WriteBuffer & buf);
void writeIntText(const Int128 & x, WriteBuffer & buf);
void writeIntText(const UInt256 & x, WriteBuffer & buf);
void writeIntText(const Int256 & x, WriteBuffer & buf);

template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) void writeIntText(T x, WriteBuffer & buf)
{
    if constexpr (std::is_signed_v<T>)
        writeIntText(static_cast<Int64>(x), buf);
    else
        writeIntText(static_cast<UInt64>(x), buf);
}

/// The shortest text that reads back to the same double: decimal notation for
/// decimal exponents in [-6, 21), else exponent notation; a whole number in
/// decimal notation ends with a point ("1."); "inf", "-inf", "nan".
String formatFloat(double x);
void writeFloatText(double x, WriteBuffer & buf);

/// Dotted text of the four octets, most significant first.
void writeIPv4Text(const IPv4 & ip, WriteBuffer & buf);
/// The address text of the value's 16 storage bytes.
void writeIPv6Text(const IPv6 & ip, WriteBuffer & buf);

/// Writes [begin, end) with backslash escapes for NUL, backspace, tab, line
/// feed, form feed, carriage return, `quote_character` and the backslash; the
/// other quote characters and all other bytes pass unchanged. No surrounding quotes.
template <char quote_character, bool escape_quote_with_quote = false, bool escape_backslash_with_backslash = true>
void writeAnyEscapedString(const char * begin, const char * end, WriteBuffer & buf);

/// quote, escaped bytes, quote.
template <char quote_character>
void writeAnyQuotedString(const char * begin, const char * end, WriteBuffer & buf)
{
    writeChar(quote_character, buf);
    writeAnyEscapedString<quote_character>(begin, end, buf);
    writeChar(quote_character, buf);
}

template <char quote_character>
void writeAnyQuotedString(std::string_view s, WriteBuffer & buf)
{
    writeAnyQuotedString<quote_character>(s.data(), s.data() + s.size(), buf);
}

/// 'text' with backslash escapes.
inline void writeQuotedString(std::string_view s, WriteBuffer & buf)
{
    writeAnyQuotedString<'\''>(s, buf);
}

/// "text" with backslash escapes.
inline void writeDoubleQuotedString(std::string_view s, WriteBuffer & buf)
{
    writeAnyQuotedString<'"'>(s, buf);
}

/// `text` with backslash escapes.
inline void writeBackQuotedString(std::string_view s, WriteBuffer & buf)
{
    writeAnyQuotedString<'`'>(s, buf);
}

/// Text of common values, for building messages with operator<<.
inline void writeText(std::string_view s, WriteBuffer & buf)
{
    writeString(s, buf);
}
inline void writeText(const char * s, WriteBuffer & buf)
{
    writeCString(s, buf);
}
inline void writeText(const String & s, WriteBuffer & buf)
{
    writeString(s, buf);
}
inline void writeText(char c, WriteBuffer & buf)
{
    writeChar(c, buf);
}
inline void writeText(bool b, WriteBuffer & buf)
{
    writeString(b ? "true" : "false", buf);
}
inline void writeText(double x, WriteBuffer & buf)
{
    writeFloatText(x, buf);
}

template <typename T>
requires requires(const T & x, WriteBuffer & b)
{
    writeIntText(x, b);
}
void writeText(const T & x, WriteBuffer & buf)
{
    writeIntText(x, buf);
}

template <typename T>
requires requires(const T & x, WriteBuffer & b)
{
    writeText(x, b);
}
WriteBuffer & operator<<(WriteBuffer & buf, const T & x)
{
    writeText(x, buf);
    return buf;
}

inline WriteBuffer & operator<<(WriteBuffer & buf, const char * s)
{
    writeCString(s, buf);
    return buf;
}

}
