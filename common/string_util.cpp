/*
 * Performs ASCII case conversion by shifting letter bytes, and writes JSON string literals that
 * ToJSONMap chains into one flat exception object. WriteJSONValue escapes each byte on its own, so
 * multi-byte UTF-8 sequences and bytes from 0x80 up pass through unchanged.
 */
#include "common/string_util.h"

namespace vexo::sql
{

namespace
{

/// A copy of `text` in which every byte that `is_letter` accepts is moved by `shift`.
String shiftLetters(std::string_view text, bool (*is_letter)(char), int shift)
{
    // The copy is made first and edited in place, so the caller's text is never touched.
    String result(text);
    for (char & c : result)
        if (is_letter(c))
            c = static_cast<char>(c + shift);
    return result;
}

}

String ToUpper(std::string_view text)
{
    return shiftLetters(text, isAsciiLower, 'A' - 'a');
}

String toLower(std::string_view text)
{
    return shiftLetters(text, isAsciiUpper, 'a' - 'A');
}

void StringUtil::WriteJSONValue(std::string_view text, String & out)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text)
    {
        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
            {
                // The unsigned cast keeps bytes from 0x80 up from reading as negative and thus as
                // control bytes; they are copied raw.
                auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20)
                {
                    /// Other control bytes (NUL included) are not allowed raw in JSON.
                    out += "\\u00";
                    out.push_back(hex[byte >> 4]);
                    out.push_back(hex[byte & 0xF]);
                }
                else
                    out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

String StringUtil::ToJSONMap(const String & exception_type, const String & message,
                             const std::map<String, String> & pairs)
{
    String result = "{";
    WriteJSONValue("exception_type", result);
    result += ':';
    WriteJSONValue(exception_type, result);
    result += ',';
    WriteJSONValue("exception_message", result);
    result += ':';
    WriteJSONValue(message, result);
    // std::map iterates in ascending key order, so the extra pairs follow the two fixed keys
    // sorted by key.
    for (const auto & [key, value] : pairs)
    {
        result += ',';
        WriteJSONValue(key, result);
        result += ':';
        WriteJSONValue(value, result);
    }
    result += '}';
    return result;
}

}
