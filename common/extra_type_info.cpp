/*
 * Builds the kind-specific details of column types and compares them. Equals is the one entry
 * point: it checks kinds and aliases, then calls the subclass's virtual EqualsInternal. That
 * method casts the other info to its own type, relying on the kind check done first. The BLOB,
 * TEXT and spatial subclasses also map type-name words to their size or shape enumerators.
 */
#include "common/extra_type_info.h"

#include <algorithm>

namespace vexo::sql
{

ExtraTypeInfo::ExtraTypeInfo(ExtraTypeInfoType type) : _type(type)
{ }

ExtraTypeInfo::ExtraTypeInfo(ExtraTypeInfoType type, bool is_unsigned, bool is_zerofill)
    : _type(type)
    , _is_unsigned(is_unsigned)
    , _is_zerofill(is_zerofill)
{ }

ExtraTypeInfo::ExtraTypeInfo(ExtraTypeInfoType type, String alias) : _type(type), _alias(std::move(alias))
{ }

bool ExtraTypeInfo::Equals(const ExtraTypeInfo * other) const
{
    // For these three kinds only the alias decides. A null `other` counts as equal when this alias
    // is empty, e.g. an info with alias "" equals nullptr.
    if (_type == ExtraTypeInfoType::INVALID_TYPE_INFO || _type == ExtraTypeInfoType::GENERIC_TYPE_INFO
        || _type == ExtraTypeInfoType::STRING_TYPE_INFO)
    {
        if (!other)
            return _alias.empty();
        return _alias == other->_alias;
    }
    // Every other kind needs a non-null info of the same kind, so the unchecked casts inside
    // EqualsInternal only ever see the matching subclass.
    if (!other || _type != other->_type)
        return false;
    // The alias is compared first; subclass fields are checked only when the aliases match.
    return _alias == other->_alias && EqualsInternal(other);
}

// Kinds without a subclass carry nothing beyond the kind and the alias.
bool ExtraTypeInfo::EqualsInternal(const ExtraTypeInfo *) const
{
    return true;
}

DecimalTypeInfo::DecimalTypeInfo(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill)
    : ExtraTypeInfo(ExtraTypeInfoType::DECIMAL_TYPE_INFO, is_unsigned, is_zerofill)
    , _width(width)
    , _scale(scale)
{ }

// Width and scale both matter: DECIMAL(10,2) and DECIMAL(10,3) differ. The unsigned and zerofill
// flags take no part.
bool DecimalTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    const auto & rhs = other->Cast<DecimalTypeInfo>();
    return _width == rhs._width && _scale == rhs._scale;
}

BitTypeInfo::BitTypeInfo(UInt8 width) : ExtraTypeInfo(ExtraTypeInfoType::BIT_TYPE_INFO), _width(width)
{ }

bool BitTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    return _width == other->Cast<BitTypeInfo>()._width;
}

IntegerTypeInfo::IntegerTypeInfo(UInt8 width, bool is_unsigned, bool is_zerofill)
    : ExtraTypeInfo(ExtraTypeInfoType::INTEGER_TYPE_INFO, is_unsigned, is_zerofill)
    , _width(width)
{ }

bool IntegerTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    return _width == other->Cast<IntegerTypeInfo>()._width;
}

StringTypeInfo::StringTypeInfo(UInt16 width, String charset, String collate, bool is_binary)
    : ExtraTypeInfo(ExtraTypeInfoType::STRING_TYPE_INFO)
    , _charset(std::move(charset))
    , _collate(std::move(collate))
    , _width(width)
    , _is_binary(is_binary)
{ }

bool StringTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    const auto & rhs = other->Cast<StringTypeInfo>();
    return _width == rhs._width && _charset == rhs._charset && _collate == rhs._collate && _is_binary == rhs._is_binary;
}

namespace
{

/// The sub-kind word shared by BLOB and TEXT.
template <typename Kind>
Kind sizeClassFromWord(const String & word, Kind tiny, Kind normal, Kind medium, Kind long_kind)
{
    // Comparison is exact and case-sensitive: "tiny" or an empty word falls through to the normal
    // size.
    if (word == "TINY")
        return tiny;
    if (word == "MEDIUM")
        return medium;
    if (word == "LONG")
        return long_kind;
    return normal;
}

}

BlobTypeInfo::BlobTypeInfo(BlobType btype, UInt8 width)
    : ExtraTypeInfo(ExtraTypeInfoType::BLOB_TYPE_INFO)
    , _btype(btype)
    , _width(width)
{ }

BlobTypeInfo::BlobType BlobTypeInfo::ConvertFromString(const String & word)
{
    return sizeClassFromWord(word, B_Tiny, B_Normal, B_Medium, B_Long);
}

bool BlobTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    const auto & rhs = other->Cast<BlobTypeInfo>();
    return _btype == rhs._btype && _width == rhs._width;
}

TextTypeInfo::TextTypeInfo(TextType ttype, UInt8 width, String charset, String collate)
    : ExtraTypeInfo(ExtraTypeInfoType::TEXT_TYPE_INFO)
    , _ttype(ttype)
    , _width(width)
    , _charset(std::move(charset))
    , _collate(std::move(collate))
{ }

TextTypeInfo::TextType TextTypeInfo::ConvertFromString(const String & word)
{
    return sizeClassFromWord(word, T_Tiny, T_Normal, T_Medium, T_Long);
}

bool TextTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    const auto & rhs = other->Cast<TextTypeInfo>();
    return _ttype == rhs._ttype && _width == rhs._width && _charset == rhs._charset && _collate == rhs._collate;
}

EnumTypeInfo::EnumTypeInfo(std::vector<String> values, String charset, String collate)
    : ExtraTypeInfo(ExtraTypeInfoType::ENUM_TYPE_INFO)
    , _values(std::move(values))
    , _charset(std::move(charset))
    , _collate(std::move(collate))
{ }

bool EnumTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    const auto & rhs = other->Cast<EnumTypeInfo>();
    // Equal counts plus each of this side's values being found in the other means order is
    // ignored: {"a","b"} and {"b","a"} compare equal.
    if (_values.size() != rhs._values.size())
        return false;
    for (const auto & value : _values)
        if (std::find(rhs._values.begin(), rhs._values.end(), value) == rhs._values.end())
            return false;
    // Charset and collation are compared only after the values.
    return _charset == rhs._charset && _collate == rhs._collate;
}

SpatialTypeInfo::SpatialTypeInfo(SpatialType stype) : ExtraTypeInfo(ExtraTypeInfoType::SPATIAL_TYPE_INFO), _stype(stype)
{ }

SpatialTypeInfo::SpatialType SpatialTypeInfo::ConvertFromString(const String & name)
{
    // MULTIPOLYGON has no row here; it is the fallback below.
    static constexpr std::pair<const char *, SpatialType> words[] = {
        {"GEOMETRY", S_Geometry},     {"GEOMETRYCOLLECTION", S_GeometryCollection},
        {"POINT", S_Point},           {"MULTIPOINT", S_MultiPoint},
        {"LINESTRING", S_LineString}, {"MULTILINESTRING", S_MultiLineString},
        {"POLYGON", S_Polygon},
    };
    for (const auto & [word, kind] : words)
        if (name == word)
            return kind;
    // Any unlisted name, including lower-case spellings, becomes S_MultiPolygon.
    return S_MultiPolygon;
}

bool SpatialTypeInfo::EqualsInternal(const ExtraTypeInfo * other) const
{
    return _stype == other->Cast<SpatialTypeInfo>()._stype;
}

}
