/*
 * Reads a quoted string from a ReadBuffer into a String, decoding backslash escapes and, when
 * enabled, taking a doubled quote as one quote character. Runs of plain bytes up to the next
 * backslash or quote are copied in bulk. A backslash is then handed to parseComplexEscapeSequence,
 * which consumes it together with its escape. Templating on the return type gives a throwing void
 * form and a bool form that returns false instead. The public readers differ only in quote
 * character and in whether doubling is enabled.
 */
#include "common/read_helpers.h"

#include "common/exception.h"
#include "common/find_symbols.h"
#include "common/hex.h"

namespace vexo::sql
{

char parseEscapeSequence(char c)
{
    switch (c)
    {
        case '0':
            return '\0';
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'e':
            return '\x1B';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            // Any other byte maps to itself, e.g. 'q' gives 'q'; the caller then decides whether
            // the backslash is kept.
            return c;
    }
}

namespace
{

template <typename ReturnType>
ReturnType escapeFailure(int code)
{
    // Code -1 means nothing follows the backslash, and -2 means a "\x" with fewer than two bytes
    // after it.
    if constexpr (std::is_same_v<ReturnType, void>)
        throw InternalException("%s, error_code: %d", "Cannot parse escape sequence", code);
    else
        return false;
}

/// After "\x": the next two bytes belong to the escape, whatever they are
/// (false when fewer than two remain). Two hexadecimal digits make one byte;
/// any other pair is kept as written, so no text is lost.
bool decodeHexEscape(String & s, ReadBuffer & buf)
{
    char digits[2];
    if (buf.read(digits[0]) && buf.read(digits[1]))
    {
        if (isHexDigit(digits[0]) && isHexDigit(digits[1]))
            s.push_back(static_cast<char>(unhex2(digits)));
        else
        {
            s += "\\x";
            s.append(digits, 2);
        }
        return true;
    }
    return false;
}

}

template <typename ReturnType>
ReturnType parseComplexEscapeSequence(String & s, ReadBuffer & buf)
{
    // The buffer must be positioned on the backslash.
    ++buf.position();
    if (buf.eof())
        return escapeFailure<ReturnType>(-1);

    const char c = *buf.position();
    ++buf.position();
    if (c == 'x')
    {
        if (!decodeHexEscape(s, buf))
            return escapeFailure<ReturnType>(-2);
    }
    else if (c == 'N')
    {
        /// \N reads as an empty string.
    }
    else
    {
        const char decoded = parseEscapeSequence(c);
        // These escapes lose the backslash: "\n" becomes a newline byte and "\\" one backslash,
        // and "\0" counts too since it decodes to 0. Any other escape keeps both bytes, so "\q"
        // stays "\q".
        const bool drops_backslash = decoded == '\\' || decoded == '\'' || decoded == '"' || decoded == '`'
            || decoded == '/' || decoded == '=' || static_cast<unsigned char>(decoded) <= 0x1F;
        if (!drops_backslash)
            s.push_back('\\');
        s.push_back(decoded);
    }
    return ReturnType(true);
}

template void parseComplexEscapeSequence<void>(String &, ReadBuffer &);
template bool parseComplexEscapeSequence<bool>(String &, ReadBuffer &);

namespace
{

template <typename ReturnType, char quote, bool enable_sql_style_quoting>
ReturnType readAnyQuotedStringInto(String & s, ReadBuffer & buf)
{
    static constexpr bool throw_exception = std::is_same_v<ReturnType, void>;
    // The output is cleared even when no opening quote is found.
    s.clear();

    if (buf.eof() || *buf.position() != quote)
    {
        if constexpr (throw_exception)
            throw InternalException("Cannot parse quoted string: expected opening quote '%s', got '%s'",
                                    String(1, quote), buf.eof() ? String("EOF") : String(1, *buf.position()));
        else
            return false;
    }
    ++buf.position();

    while (!buf.eof())
    {
        // The search covers only the data currently in the buffer.
        const char * next_pos = find_first_symbols<'\\', quote>(buf.position(), buf.buffer().end());
        appendToStringOrVector(s, buf, next_pos);
        buf.position() = const_cast<char *>(next_pos);
        // No backslash or quote remained in this chunk, so the loop returns to eof() to decide
        // whether more data follows.
        if (!buf.hasPendingData())
            continue;

        if (*buf.position() == quote)
        {
            ++buf.position();
            // With doubling enabled, 'it''s' reads as it's. Without it, reading stops at the first
            // closing quote and the second quote is left in the buffer.
            if (enable_sql_style_quoting && !buf.eof() && *buf.position() == quote)
            {
                s.push_back(quote);
                ++buf.position();
                continue;
            }
            return ReturnType(true);
        }

        if constexpr (throw_exception)
            parseComplexEscapeSequence<void>(s, buf);
        else if (!parseComplexEscapeSequence<bool>(s, buf))
            return false;
    }

    // The data ended before a closing quote.
    if constexpr (throw_exception)
        throw InternalException("Cannot parse quoted string: expected closing quote");
    else
        return false;
}

}

void readQuotedStringWithSQLStyle(String & s, ReadBuffer & buf)
{
    readAnyQuotedStringInto<void, '\'', true>(s, buf);
}

void readDoubleQuotedStringWithSQLStyle(String & s, ReadBuffer & buf)
{
    readAnyQuotedStringInto<void, '"', true>(s, buf);
}

void readBackQuotedStringWithSQLStyle(String & s, ReadBuffer & buf)
{
    readAnyQuotedStringInto<void, '`', true>(s, buf);
}

void readQuotedString(String & s, ReadBuffer & buf)
{
    readAnyQuotedStringInto<void, '\'', false>(s, buf);
}

bool tryReadQuotedString(String & s, ReadBuffer & buf)
{
    return readAnyQuotedStringInto<bool, '\'', false>(s, buf);
}

}
