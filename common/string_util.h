#pragma once

#include <map>
#include <string_view>

#include "base/types.h"

namespace vexo::sql
{

/// ASCII case conversion: only the bytes a-z / A-Z change, every other byte
/// (bytes from 0x80 up included) is copied unchanged.
String ToUpper(std::string_view text);
String toLower(std::string_view text);

inline bool isAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}
inline bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

class StringUtil
{
public:
    /// {"exception_type":"<type>","exception_message":"<message>"[,"<key>":"<value>"...]}
    /// written without blanks; keys and values are JSON strings.
    static String ToJSONMap(const String & exception_type, const String & message,
                            const std::map<String, String> & pairs);

    /// Appends `text` to `out` as a JSON string literal (with the surrounding quotes).
    static void WriteJSONValue(std::string_view text, String & out);
};

}
