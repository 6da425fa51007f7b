/*
 * Builds LogicalType values: each one holds an id and an optional shared detail object, equality
 * checks the id and then the details, and the named factories pair each id with its detail class.
 * Several ids share one detail class (IntegerTypeInfo, DecimalTypeInfo, StringTypeInfo,
 * EnumTypeInfo), so only the id tells FLOAT from DOUBLE or ENUM from SET. DATE, YEAR and JSON
 * carry no details at all.
 */
#include "common/sql_types.h"

namespace vexo::sql
{

// Delegates, so a default-constructed type is INVALID with a null info pointer.
LogicalType::LogicalType() : LogicalType(LogicalTypeId::INVALID)
{ }

LogicalType::LogicalType(LogicalTypeId id) : _id(id)
{ }

LogicalType::LogicalType(LogicalTypeId id, std::shared_ptr<ExtraTypeInfo> type_info)
    : _id(id)
    , _type_info(std::move(type_info))
{ }

bool LogicalType::EqualTypeInfo(const LogicalType & rhs) const
{
    // Pointer identity covers two cases without calling Equals: copies sharing one info, and both
    // sides having none.
    if (_type_info == rhs._type_info)
        return true;
    // The raw pointer handed to Equals is null when rhs has no info, so Equals must accept
    // nullptr.
    if (_type_info)
        return _type_info->Equals(rhs._type_info.get());
    // Reached only when this side has no info and rhs has one (both null returned above), so the
    // non-null side is asked to compare itself with nullptr.
    return rhs._type_info->Equals(nullptr);
}

bool LogicalType::operator==(const LogicalType & rhs) const
{
    // The && short-circuits, so the details are compared only for equal ids.
    return _id == rhs._id && EqualTypeInfo(rhs);
}

namespace
{

// Arguments are forwarded in order to the Info constructor, so each factory must pass them in the
// order that constructor declares.
template <typename Info, typename... Args>
LogicalType makeType(LogicalTypeId id, Args &&... args)
{
    return LogicalType(id, std::make_shared<Info>(std::forward<Args>(args)...));
}

}

LogicalType LogicalType::BIT(UInt8 width)
{
    return makeType<BitTypeInfo>(LogicalTypeId::BIT, width);
}

LogicalType LogicalType::TINYINT(UInt8 width, bool is_unsigned, bool is_zerofill)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::TINYINT, width, is_unsigned, is_zerofill);
}

LogicalType LogicalType::SMALLINT(UInt8 width, bool is_unsigned, bool is_zerofill)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::SMALLINT, width, is_unsigned, is_zerofill);
}

LogicalType LogicalType::MEDIUMINT(UInt8 width, bool is_unsigned, bool is_zerofill)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::MEDIUMINT, width, is_unsigned, is_zerofill);
}

LogicalType LogicalType::INTEGER(UInt8 width, bool is_unsigned, bool is_zerofill)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::INTEGER, width, is_unsigned, is_zerofill);
}

LogicalType LogicalType::BIGINT(UInt8 width, bool is_unsigned, bool is_zerofill)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::BIGINT, width, is_unsigned, is_zerofill);
}

// SERIAL, TIME, DATETIME and TIMESTAMP reuse IntegerTypeInfo with both unsigned and zerofill fixed
// to false, keeping only the width.
LogicalType LogicalType::SERIAL(UInt8 width)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::SERIAL, width, false, false);
}

LogicalType LogicalType::TIME(UInt8 width)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::TIME, width, false, false);
}

LogicalType LogicalType::DATETIME(UInt8 width)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::DATETIME, width, false, false);
}

LogicalType LogicalType::TIMESTAMP(UInt8 width)
{
    return makeType<IntegerTypeInfo>(LogicalTypeId::TIMESTAMP, width, false, false);
}

LogicalType LogicalType::DECIMAL(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill)
{
    return makeType<DecimalTypeInfo>(LogicalTypeId::DECIMAL, width, scale, is_unsigned, is_zerofill);
}

LogicalType LogicalType::FLOAT(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill)
{
    return makeType<DecimalTypeInfo>(LogicalTypeId::FLOAT, width, scale, is_unsigned, is_zerofill);
}

LogicalType LogicalType::DOUBLE(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill)
{
    return makeType<DecimalTypeInfo>(LogicalTypeId::DOUBLE, width, scale, is_unsigned, is_zerofill);
}

LogicalType LogicalType::CHAR(UInt16 width, const String & charset, const String & collate, bool is_binary)
{
    return makeType<StringTypeInfo>(LogicalTypeId::CHAR, width, charset, collate, is_binary);
}

LogicalType LogicalType::VARCHAR(UInt16 width, const String & charset, const String & collate, bool is_binary)
{
    return makeType<StringTypeInfo>(LogicalTypeId::VARCHAR, width, charset, collate, is_binary);
}

LogicalType LogicalType::BLOB(UInt8 width, const String & type_word)
{
    // The type word is first turned into the BlobTypeInfo kind by ConvertFromString; that kind
    // goes to the constructor before the width.
    return makeType<BlobTypeInfo>(LogicalTypeId::BLOB, BlobTypeInfo::ConvertFromString(type_word), width);
}

LogicalType LogicalType::TEXT(UInt8 width, const String & type_word, const String & charset, const String & collate)
{
    // Same pattern as BLOB: the converted kind comes first, then width, charset and collate.
    return makeType<TextTypeInfo>(LogicalTypeId::TEXT, TextTypeInfo::ConvertFromString(type_word), width, charset,
                                  collate);
}

LogicalType LogicalType::ENUM(const std::vector<String> & values, const String & charset, const String & collate)
{
    return makeType<EnumTypeInfo>(LogicalTypeId::ENUM, values, charset, collate);
}

LogicalType LogicalType::SET(const std::vector<String> & values, const String & charset, const String & collate)
{
    // Identical to ENUM except for the id, so two types with equal values, charset and collate
    // differ only by id.
    return makeType<EnumTypeInfo>(LogicalTypeId::SET, values, charset, collate);
}

LogicalType LogicalType::SPATIAL(const String & type_name)
{
    return makeType<SpatialTypeInfo>(LogicalTypeId::SPATIAL, SpatialTypeInfo::ConvertFromString(type_name));
}

// No info is attached, so GetExtraTypeInfo returns a null pointer for DATE, YEAR and JSON.
LogicalType LogicalType::DATE()
{
    return LogicalType(LogicalTypeId::DATE);
}

LogicalType LogicalType::YEAR()
{
    return LogicalType(LogicalTypeId::YEAR);
}

LogicalType LogicalType::JSON()
{
    return LogicalType(LogicalTypeId::JSON);
}

}
