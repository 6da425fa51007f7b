#pragma once

#include <vector>

#include "base/types.h"

namespace vexo::sql
{

enum class ExtraTypeInfoType : UInt8
{
    INVALID_TYPE_INFO = 0,
    GENERIC_TYPE_INFO = 1,
    DECIMAL_TYPE_INFO = 2,
    STRING_TYPE_INFO = 3,
    LIST_TYPE_INFO = 4,
    STRUCT_TYPE_INFO = 5,
    ENUM_TYPE_INFO = 6,
    USER_TYPE_INFO = 7,
    AGGREGATE_STATE_TYPE_INFO = 8,
    ARRAY_TYPE_INFO = 9,
    ANY_TYPE_INFO = 10,
    INTEGER_LITERAL_TYPE_INFO = 11,
    BIT_TYPE_INFO = 12,
    INTEGER_TYPE_INFO = 13,
    BLOB_TYPE_INFO = 14,
    TEXT_TYPE_INFO = 15,
    SPATIAL_TYPE_INFO = 16,
};

/// The details of a column type. An info is never changed after the factory
/// of its LogicalType built it; copies of the type share it.
struct ExtraTypeInfo
{
    explicit ExtraTypeInfo(ExtraTypeInfoType type);
    ExtraTypeInfo(ExtraTypeInfoType type, bool is_unsigned, bool is_zerofill);
    ExtraTypeInfo(ExtraTypeInfoType type, String alias);
    virtual ~ExtraTypeInfo() = default;

    ExtraTypeInfo(const ExtraTypeInfo &) = default;
    ExtraTypeInfo & operator=(const ExtraTypeInfo &) = default;

    ExtraTypeInfoType _type;
    String _alias;
    bool _is_unsigned = false;
    bool _is_zerofill = false;

    /// Compares details; `other` may be null. The flags take part in no comparison,
    /// and infos of the invalid, generic and string kinds compare their aliases only.
    bool Equals(const ExtraTypeInfo * other) const;

    /// The info as the subclass that the type id implies, without any check.
    template <typename TARGET>
    TARGET & Cast()
    {
        return static_cast<TARGET &>(*this);
    }

    template <typename TARGET>
    const TARGET & Cast() const
    {
        return static_cast<const TARGET &>(*this);
    }

protected:
    /// `other` has the same _type.
    virtual bool EqualsInternal(const ExtraTypeInfo * other) const;
};

struct DecimalTypeInfo : public ExtraTypeInfo
{
    DecimalTypeInfo(UInt8 width, UInt8 scale, bool is_unsigned, bool is_zerofill);

    UInt8 _width;
    UInt8 _scale;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

struct BitTypeInfo : public ExtraTypeInfo
{
    explicit BitTypeInfo(UInt8 width);

    UInt8 _width;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

/// Display width of an integer, or the fractional-seconds precision of TIME,
/// DATETIME and TIMESTAMP.
struct IntegerTypeInfo : public ExtraTypeInfo
{
    IntegerTypeInfo(UInt8 width, bool is_unsigned, bool is_zerofill);

    UInt8 _width;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

struct StringTypeInfo : public ExtraTypeInfo
{
    StringTypeInfo(UInt16 width, String charset, String collate, bool is_binary);

    String _charset;
    String _collate;
    UInt16 _width;
    bool _is_binary;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

struct BlobTypeInfo : public ExtraTypeInfo
{
    enum BlobType : UInt8
    {
        B_Tiny = 0,
        B_Normal = 1,
        B_Medium = 2,
        B_Long = 3,
    };

    BlobTypeInfo(BlobType btype, UInt8 width);

    /// "TINY", "MEDIUM", "LONG" (exact case); anything else is B_Normal.
    static BlobType ConvertFromString(const String & word);

    BlobType _btype;
    UInt8 _width;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

struct TextTypeInfo : public ExtraTypeInfo
{
    enum TextType : UInt8
    {
        T_Tiny = 0,
        T_Normal = 1,
        T_Medium = 2,
        T_Long = 3,
    };

    TextTypeInfo(TextType ttype, UInt8 width, String charset, String collate);

    /// "TINY", "MEDIUM", "LONG" (exact case); anything else is T_Normal.
    static TextType ConvertFromString(const String & word);

    TextType _ttype;
    UInt8 _width;
    String _charset;
    String _collate;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

/// The values of an ENUM or SET column in declaration order.
struct EnumTypeInfo : public ExtraTypeInfo
{
    EnumTypeInfo(std::vector<String> values, String charset, String collate);

    std::vector<String> _values;
    String _charset;
    String _collate;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

struct SpatialTypeInfo : public ExtraTypeInfo
{
    enum SpatialType : UInt8
    {
        S_Geometry = 0,
        S_GeometryCollection = 1,
        S_Point = 2,
        S_MultiPoint = 3,
        S_LineString = 4,
        S_MultiLineString = 5,
        S_Polygon = 6,
        S_MultiPolygon = 7,
    };

    explicit SpatialTypeInfo(SpatialType stype);

    /// The upper-case type names (exact case); anything else is S_MultiPolygon.
    static SpatialType ConvertFromString(const String & name);

    SpatialType _stype;

protected:
    bool EqualsInternal(const ExtraTypeInfo * other) const override;
};

}
