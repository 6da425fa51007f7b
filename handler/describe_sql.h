#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "parser/iast.h"

/// Column facts the JSON statement description reads from a data type.
/// Both throw the cast error when `data_type` is not an ASTDataType.

/// For a SET type: appends each member followed by "," to `defs`; true.
/// Any other type: false, `defs` unchanged.
bool getSetTypeDefs(const vexo::sql::ASTPtr & data_type, vexo::sql::String & defs);
/// True for a CHAR or VARCHAR type with the binary flag.
bool IsBinaryType(const vexo::sql::ASTPtr & data_type);

/// The "event_type" of a described statement.
enum ParserEventType : uint16_t
{
    T_Unknown = 0,
    T_CreateDB = 1,
    T_DropDB = 2,
    T_CreateTable = 3,
    T_DropTable = 4,
    T_CreateIndex = 5,
    T_AlterTable = 6,
    T_DropIndex = 7,
    T_RenameTable = 8,
    T_TruncateTable = 9,
    T_CreateSequence = 10,
    T_AlterSequence = 11,
    T_DropSequence = 12,
};

namespace corvane
{

/// A member name fixed in the source, held with its quotes as JSON writes
/// it. The compiler refuses a name JSON would escape or one that is too long.
class JsonKey
{
public:
    // NOLINTNEXTLINE(google-explicit-constructor): built from the literal at each call
    consteval JsonKey(const char * name)
    {
        quoted_[size_++] = '"';
        for (; *name; ++name)
        {
            if (*name < 0x20 || *name == '"' || *name == '\\' || size_ + 2 > sizeof(quoted_))
                throw "JSON member name that must be escaped or is too long";
            quoted_[size_++] = *name;
        }
        quoted_[size_++] = '"';
    }

    std::string_view quoted() const { return {quoted_, size_}; }

private:
    char quoted_[24] = {};
    size_t size_ = 0;
};

/// rapidjson's writer into a string buffer, writing the same bytes with less
/// work: member names fixed in the source go out without an escape scan, and
/// a member whose value has no byte JSON escapes goes out in one copy.
class JsonWriter : public rapidjson::Writer<rapidjson::StringBuffer>
{
public:
    using rapidjson::Writer<rapidjson::StringBuffer>::Writer;

    /// Writes the member name `key`.
    void key(const JsonKey & key);
    /// Writes the member `key` with the string `value`, escaped as rapidjson's
    /// String escapes it, after `validUtf8` has repaired it: the reply stays
    /// JSON whatever bytes a name holds.
    void textMember(const JsonKey & key, std::string_view value);
    /// Writes the member `key` with the number `value`, as Int writes it.
    void intMember(const JsonKey & key, int value);

    /// Whether rapidjson writes `value` as it is between quotes: no control
    /// byte (below 0x20), no '"' and no '\\' (the writer escapes nothing else).
    static bool needsNoEscape(std::string_view value);

    /// `value` itself when it is well-formed UTF-8. Otherwise a copy made in
    /// `repaired` in which every byte that begins no well-formed sequence
    /// (a stray continuation byte, a cut or overlong sequence, a surrogate,
    /// a code point above U+10FFFF) is replaced by U+FFFD, as bytes EF BF BD.
    static std::string_view validUtf8(std::string_view value, std::string & repaired);

private:
    /// The separator of the next member, then `key`, ':' and the value's
    /// bytes as they are, in one piece; the value is counted as written.
    void writeMember(const JsonKey & key, std::string_view value, bool quoted);
    /// Counts a member (name and value) in the open object and returns the
    /// separator the writer puts before its name (',', or none for the first).
    char memberSeparator()
    {
        if (level_stack_.Empty())
        {
            Prefix(rapidjson::kStringType);
            return 0;
        }
        /// What the writer's prefix writes before a name and then before its
        /// value (':' with the value); the member counts as both.
        Level * level = level_stack_.Top<Level>();
        char separator = 0;
        if (level->valueCount > 0)
            separator = level->inArray || level->valueCount % 2 == 0 ? ',' : ':';
        level->valueCount += 2;
        return separator;
    }
};

}
