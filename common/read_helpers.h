#pragma once

#include <type_traits>

#include "base/types.h"
#include "common/buffer/read_buffer.h"

namespace vexo::sql
{

/// Quoted text readers. The output is cleared first; the cursor ends just
/// behind the closing quote. Backslash escapes are decoded (see
/// parseComplexEscapeSequence). The SQL-style readers take a doubled quote
/// inside the text as one quote; the others end the text at the first quote.
/// The throwing readers raise InternalException on a missing opening or
/// closing quote or a bad escape.
void readQuotedStringWithSQLStyle(String & s, ReadBuffer & buf);
void readDoubleQuotedStringWithSQLStyle(String & s, ReadBuffer & buf);
void readBackQuotedStringWithSQLStyle(String & s, ReadBuffer & buf);
void readQuotedString(String & s, ReadBuffer & buf);
/// False instead of an exception; without an opening quote the cursor does not move.
bool tryReadQuotedString(String & s, ReadBuffer & buf);

/// The single-character escapes: 0 a b e f n r t v; any other byte stands for itself.
char parseEscapeSequence(char c);

/// Decodes the escape whose backslash is under the cursor and appends it to `s`.
/// ReturnType void throws on failure, bool reports it.
template <typename ReturnType = void>
ReturnType parseComplexEscapeSequence(String & s, ReadBuffer & buf);

/// Appends [buf.position(), end) to `s` in one piece.
inline void appendToStringOrVector(String & s, ReadBuffer & buf, const char * end)
{
    s.append(buf.position(), static_cast<size_t>(end - buf.position()));
}

enum ReadIntTextCheckOverflow : int
{
    DO_NOT_CHECK_OVERFLOW = 0,
    CHECK_OVERFLOW = 1,
};

/// Reads an unsigned decimal integer: an optional single "+", then digits; a
/// "-" before any digit fails; the cursor stays on the first byte not used.
/// Fails at the end of input, for a sign without digits and on overflow. No
/// digits at all reads as 0 and succeeds.
template <typename T, typename ReturnType = bool, ReadIntTextCheckOverflow check_overflow = CHECK_OVERFLOW>
ReturnType readIntTextImpl(T & x, ReadBuffer & buf)
{
    static_assert(std::is_unsigned_v<T> && std::is_same_v<ReturnType, bool>,
                  "only the checked reader of unsigned integers is provided");

    if (buf.eof())
        return false;

    T res = 0;
    bool has_sign = false;
    bool has_number = false;
    while (!buf.eof())
    {
        const char c = *buf.position();
        if (c == '+')
        {
            if (has_number)
                break;
            if (has_sign)
                return false;
            has_sign = true;
        }
        else if (c == '-')
        {
            if (has_number)
                break;
            return false;
        }
        else if (c >= '0' && c <= '9')
        {
            if constexpr (check_overflow == CHECK_OVERFLOW)
            {
                if (__builtin_mul_overflow(res, T(10), &res) || __builtin_add_overflow(res, T(c - '0'), &res))
                    return false;
            }
            else
                res = static_cast<T>(res * 10 + static_cast<T>(c - '0'));
            has_number = true;
        }
        else
            break;
        ++buf.position();
    }

    if (has_sign && !has_number)
        return false;
    x = res;
    return true;
}

}
