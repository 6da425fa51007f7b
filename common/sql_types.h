/*
 * Declares the numeric type ids and LogicalType, a value pairing one id with a shared pointer to
 * ExtraTypeInfo. Copying and assignment are defaulted, so copies share a single info object and a
 * change made through that object shows in every copy. Factories named after the ids build the
 * matching id and info together; the fields are public, so code that sets them directly must keep
 * the pair consistent itself.
 */
#pragma once

#include <memory>
#include <vector>

#include "base/types.h"
#include "common/extra_type_info.h"

namespace vexo::sql
{

/// Type ids; the numbers are a contract with the code that reads column types.
enum class LogicalTypeId : UInt8
{
    INVALID = 0,
    SQLNULL = 1,
    UNKNOWN = 2,
    ANY = 3,
    USER = 4,
    // The values are not contiguous (5 to 9 and several later values are unused); a new id needs a
    // value no other entry has, and existing values must not change.
    BOOLEAN = 10,
    TINYINT = 11,
    SMALLINT = 12,
    INTEGER = 13,
    BIGINT = 14,
    DATE = 15,
    TIME = 16,
    TIMESTAMP_SEC = 17,
    TIMESTAMP_MS = 18,
    TIMESTAMP = 19,
    TIMESTAMP_NS = 20,
    DECIMAL = 21,
    FLOAT = 22,
    DOUBLE = 23,
    CHAR = 24,
    VARCHAR = 25,
    BLOB = 26,
    INTERVAL = 27,
    UTINYINT = 28,
    USMALLINT = 29,
    UINTEGER = 30,
    UBIGINT = 31,
    TIMESTAMP_TZ = 32,
    TIME_TZ = 34,
    BIT = 36,
    STRING_LITERAL = 37,
    INTEGER_LITERAL = 38,
    MEDIUMINT = 39,
    YEAR = 40,
    DATETIME = 41,
    TEXT = 42,
    SET = 43,
    JSON = 44,
    SERIAL = 45,
    SPATIAL = 46,
    UHUGEINT = 49,
    HUGEINT = 50,
    POINTER = 51,
    VALIDITY = 53,
    UUID = 54,
    STRUCT = 100,
    LIST = 101,
    MAP = 102,
    TABLE = 103,
    ENUM = 104,
    AGGREGATE_STATE = 105,
    LAMBDA = 106,
    UNION = 107,
    ARRAY = 108,
};

/// A column type: an id plus, for most ids, shared details. Copies share the info.
struct LogicalType
{
    // Gives INVALID with no info.
    LogicalType();
    // Explicit, so a bare LogicalTypeId never converts to a LogicalType silently; the info stays
    // null.
    explicit LogicalType(LogicalTypeId id);
    LogicalType(LogicalTypeId id, std::shared_ptr<ExtraTypeInfo> type_info);

    LogicalType(const LogicalType & other) = default;
    // Moving leaves the source's _type_info empty, as with any moved shared_ptr, while its _id is
    // kept.
    LogicalType(LogicalType && other) noexcept = default;
    LogicalType & operator=(const LogicalType & other) = default;
    LogicalType & operator=(LogicalType && other) noexcept = default;

    LogicalTypeId GetLogicalTypeId() const { return _id; }
    // Returns the shared pointer by reference; it is null for types built without details.
    const std::shared_ptr<ExtraTypeInfo> & GetExtraTypeInfo() const { return _type_info; }

    /// Same id and equal details (ExtraTypeInfo::Equals from whichever side has an info).
    bool EqualTypeInfo(const LogicalType & rhs) const;
    // Equal when the ids match and EqualTypeInfo holds; the id is checked first.
    bool operator==(const LogicalType & rhs) const;

    static LogicalType BIT(UInt8 width);
    static LogicalType TINYINT(UInt8 width, bool is_unsigned, bool is_zerofill);
    static LogicalType SMALLINT(UInt8 width, bool is_unsigned, bool is_zerofill);
    static LogicalType MEDIUMINT(UInt8 width, bool is_unsigned, bool is_zerofill);
    static LogicalType INTEGER(UInt8 width, bool is_unsigned, bool is_zerofill);
    static LogicalType BIGINT(UInt8 width, bool is_unsigned, bool is_zerofill);
    static LogicalType SERIAL(UInt8 width);
    static LogicalType TIME(UInt8 width);
    static LogicalType DATETIME(UInt8 width);
    static LogicalType TIMESTAMP(UInt8 width);
    static LogicalType DECIMAL(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill);
    static LogicalType FLOAT(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill);
    static LogicalType DOUBLE(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill);
    // CHAR and VARCHAR take a UInt16 width, while every other width parameter here is UInt8.
    static LogicalType CHAR(UInt16 width, const String & charset, const String & collate, bool is_binary);
    static LogicalType VARCHAR(UInt16 width, const String & charset, const String & collate, bool is_binary);
    // BLOB and TEXT take the type word as text; the factory converts it into their info's kind.
    static LogicalType BLOB(UInt8 width, const String & type_word);
    static LogicalType TEXT(UInt8 width, const String & type_word, const String & charset, const String & collate);
    static LogicalType ENUM(const std::vector<String> & values, const String & charset, const String & collate);
    static LogicalType SET(const std::vector<String> & values, const String & charset, const String & collate);
    static LogicalType SPATIAL(const String & type_name);
    // These three take no arguments and build a type without info.
    static LogicalType DATE();
    static LogicalType YEAR();
    static LogicalType JSON();

    // Public fields: assigning _id directly does not replace _type_info, so the two can stop
    // matching.
    LogicalTypeId _id;
    std::shared_ptr<ExtraTypeInfo> _type_info;
};

}
