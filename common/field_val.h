#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <map>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/types.h"
#include "base/wide_integer.h"
#include "common/exception.h"
#include "common/ip_types.h"

namespace vexo::sql
{

class FieldVal;

/// Payload of the Null tag: plain NULL or one of the two infinities.
struct Null
{
    enum class Value : UInt8
    {
        Null = 0,
        PositiveInfinity = 1,
        NegativeInfinity = 2,
    };

    Value _value = Value::Null;

    constexpr Null() = default;
    constexpr explicit Null(Value value) : _value(value) { }
    bool isNull() const { return _value == Value::Null; }
    bool isPositiveInfinity() const { return _value == Value::PositiveInfinity; }
    bool isNegativeInfinity() const { return _value == Value::NegativeInfinity; }
    friend bool operator==(const Null &, const Null &) = default;
};

/// Array, Tuple and Map share one shape, a sequence of values, but are distinct
/// types so that each keeps its own tag. A Map holds keys and values alternately.
using FieldValVector = std::vector<FieldVal>;

#define VEXO_FIELD_SEQUENCE(NAME)                                                                                      \
    class NAME /* NOLINT(bugprone-macro-parentheses): a class name */ : public FieldValVector                          \
    {                                                                                                                  \
    public:                                                                                                            \
        using FieldValVector::FieldValVector;                                                                          \
        NAME() = default;                                                                                              \
        explicit NAME(FieldValVector values); /* defined once FieldVal is complete */                                  \
    }

VEXO_FIELD_SEQUENCE(Array);
VEXO_FIELD_SEQUENCE(Tuple);
VEXO_FIELD_SEQUENCE(Map);

#undef VEXO_FIELD_SEQUENCE

/// Ordered by byte-wise key comparison, searchable by any string-like key.
class Object : public std::map<String, FieldVal, std::less<>>
{
public:
    using std::map<String, FieldVal, std::less<>>::map;
};

/// The tagged literal value of the parser library. The tag numbers are a
/// contract with the code that reads parse results and leave gaps.
class FieldVal
{
public:
    struct Types
    {
        enum Which : UInt32
        {
            Null = 0,
            UInt64 = 1,
            Int64 = 2,
            Float64 = 3,
            UInt128 = 4,
            Int128 = 5,
            String = 16,
            Array = 17,
            Tuple = 18,
            UInt256 = 24,
            Int256 = 25,
            Map = 26,
            Bool = 28,
            Object = 29,
            IPv4 = 30,
            IPv6 = 31,
        };
    };

    FieldVal() : FieldVal(vexo::sql::Null{}) { }

    FieldVal(const FieldVal & rhs) { create(rhs); }
    FieldVal(FieldVal && rhs) noexcept { create(std::move(rhs)); }

    /// Integers pick the tag by signedness; bool gives the Bool tag.
    template <std::integral T>
    FieldVal(T value) /// NOLINT: values convert implicitly, like literals
    {
        if constexpr (std::is_same_v<T, bool>)
            createConcrete<vexo::sql::UInt64>(Types::Bool, value ? 1 : 0);
        else if constexpr (std::is_signed_v<T>)
            createConcrete<vexo::sql::Int64>(Types::Int64, static_cast<vexo::sql::Int64>(value));
        else
            createConcrete<vexo::sql::UInt64>(Types::UInt64, static_cast<vexo::sql::UInt64>(value));
    }

    template <std::floating_point T>
    FieldVal(T value)
    {
        createConcrete<vexo::sql::Float64>(Types::Float64, static_cast<double>(value));
    } /// NOLINT

    FieldVal(const char * value) : FieldVal(std::string_view(value)) { }                                   /// NOLINT
    FieldVal(std::string_view value) { createConcrete<vexo::sql::String>(Types::String, value); }          /// NOLINT
    FieldVal(const vexo::sql::String & value) { createConcrete<vexo::sql::String>(Types::String, value); } /// NOLINT
    FieldVal(vexo::sql::String && value)
    {
        createConcrete<vexo::sql::String>(Types::String, std::move(value));
    } /// NOLINT

    FieldVal(const vexo::sql::Null & value) { createConcrete<vexo::sql::Null>(Types::Null, value); }          /// NOLINT
    FieldVal(vexo::sql::Array value) { createConcrete<vexo::sql::Array>(Types::Array, std::move(value)); }    /// NOLINT
    FieldVal(vexo::sql::Tuple value) { createConcrete<vexo::sql::Tuple>(Types::Tuple, std::move(value)); }    /// NOLINT
    FieldVal(vexo::sql::Map value) { createConcrete<vexo::sql::Map>(Types::Map, std::move(value)); }          /// NOLINT
    FieldVal(vexo::sql::Object value) { createConcrete<vexo::sql::Object>(Types::Object, std::move(value)); } /// NOLINT
    FieldVal(const vexo::sql::UInt128 & value) { createConcrete<vexo::sql::UInt128>(Types::UInt128, value); } /// NOLINT
    FieldVal(const vexo::sql::Int128 & value) { createConcrete<vexo::sql::Int128>(Types::Int128, value); }    /// NOLINT
    FieldVal(const vexo::sql::UInt256 & value) { createConcrete<vexo::sql::UInt256>(Types::UInt256, value); } /// NOLINT
    FieldVal(const vexo::sql::Int256 & value) { createConcrete<vexo::sql::Int256>(Types::Int256, value); }    /// NOLINT
    FieldVal(const vexo::sql::IPv4 & value) { createConcrete<vexo::sql::IPv4>(Types::IPv4, value); }          /// NOLINT
    FieldVal(const vexo::sql::IPv6 & value) { createConcrete<vexo::sql::IPv6>(Types::IPv6, value); }          /// NOLINT

    ~FieldVal() { destroy(); }

    FieldVal & operator=(const FieldVal & rhs);
    FieldVal & operator=(FieldVal && rhs) noexcept;

    /// Assignment of a plain value: the target takes the new tag and payload.
    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, FieldVal> && std::is_constructible_v<FieldVal, T &&>) FieldVal &
    operator=(T && value)
    {
        return *this = FieldVal(std::forward<T>(value));
    }

    Types::Which getType() const { return _which; }
    std::string_view getTypeName() const;

    bool isNull() const { return _which == Types::Null && get<vexo::sql::Null>().isNull(); }

    /// The payload, without checking the tag; test getType() first. A Bool is
    /// stored as a UInt64 word holding 0 or 1 (see getBool).
    template <typename T>
    T & get()
    {
        return *std::launder(reinterpret_cast<T *>(&_storage));
    }

    template <typename T>
    const T & get() const
    {
        return *std::launder(reinterpret_cast<const T *>(&_storage));
    }

    bool getBool() const { return get<vexo::sql::UInt64>() != 0; }

    /// The payload when the tag is exactly the one of T, else InternalException
    /// "Bad get: has <type name>, requested <tag number>".
    template <typename T>
    T & safeGet();

    template <typename T>
    const T & safeGet() const
    {
        return const_cast<FieldVal *>(this)->safeGet<T>();
    }

    /// Same tag and equal payload.
    friend bool operator==(const FieldVal & lhs, const FieldVal & rhs);

    /// Calls f with the payload of the value's tag (a Bool as a bool) and returns its result.
    template <typename F, typename FieldRef>
    static auto dispatch(F && f, FieldRef && field);

    template <typename T>
    struct TypeToEnum;

private:
    template <typename T, typename V>
    void createConcrete(Types::Which which, V && value)
    {
        new (&_storage) T(std::forward<V>(value));
        _which = which;
    }

    void create(const FieldVal & rhs);
    void create(FieldVal && rhs);
    void destroy();

    /// Payload assignment onto the same tag.
    void assignSameType(const FieldVal & rhs);
    void assignSameType(FieldVal && rhs);

    static constexpr size_t storage_size
        = std::max({sizeof(vexo::sql::String), sizeof(vexo::sql::Array), sizeof(vexo::sql::Object),
                    sizeof(vexo::sql::UInt256), sizeof(vexo::sql::IPv6)});
    static constexpr size_t storage_align
        = std::max({alignof(vexo::sql::String), alignof(vexo::sql::Array), alignof(vexo::sql::Object),
                    alignof(vexo::sql::UInt256), alignof(vexo::sql::IPv6), alignof(double)});

    alignas(storage_align) std::byte _storage[storage_size];
    Types::Which _which = Types::Null;
};

/// The tag's enumerator name ("Null", "UInt64", ... "IPv6").
std::string_view fieldTypeToString(FieldVal::Types::Which type);

inline Array::Array(FieldValVector values) : FieldValVector(std::move(values))
{ }
inline Tuple::Tuple(FieldValVector values) : FieldValVector(std::move(values))
{ }
inline Map::Map(FieldValVector values) : FieldValVector(std::move(values))
{ }

template <>
struct FieldVal::TypeToEnum<Null>
{
    static constexpr Types::Which value = Types::Null;
};
template <>
struct FieldVal::TypeToEnum<UInt64>
{
    static constexpr Types::Which value = Types::UInt64;
};
template <>
struct FieldVal::TypeToEnum<Int64>
{
    static constexpr Types::Which value = Types::Int64;
};
template <>
struct FieldVal::TypeToEnum<Float64>
{
    static constexpr Types::Which value = Types::Float64;
};
template <>
struct FieldVal::TypeToEnum<UInt128>
{
    static constexpr Types::Which value = Types::UInt128;
};
template <>
struct FieldVal::TypeToEnum<Int128>
{
    static constexpr Types::Which value = Types::Int128;
};
template <>
struct FieldVal::TypeToEnum<String>
{
    static constexpr Types::Which value = Types::String;
};
template <>
struct FieldVal::TypeToEnum<Array>
{
    static constexpr Types::Which value = Types::Array;
};
template <>
struct FieldVal::TypeToEnum<Tuple>
{
    static constexpr Types::Which value = Types::Tuple;
};
template <>
struct FieldVal::TypeToEnum<UInt256>
{
    static constexpr Types::Which value = Types::UInt256;
};
template <>
struct FieldVal::TypeToEnum<Int256>
{
    static constexpr Types::Which value = Types::Int256;
};
template <>
struct FieldVal::TypeToEnum<Map>
{
    static constexpr Types::Which value = Types::Map;
};
template <>
struct FieldVal::TypeToEnum<Object>
{
    static constexpr Types::Which value = Types::Object;
};
template <>
struct FieldVal::TypeToEnum<IPv4>
{
    static constexpr Types::Which value = Types::IPv4;
};
template <>
struct FieldVal::TypeToEnum<IPv6>
{
    static constexpr Types::Which value = Types::IPv6;
};

template <typename T>
T & FieldVal::safeGet()
{
    constexpr Types::Which requested = TypeToEnum<std::remove_cv_t<T>>::value;
    if (_which != requested)
        throw InternalException("Bad get: has %s, requested %d", getTypeName(), requested);
    return get<T>();
}

template <typename F, typename FieldRef>
auto FieldVal::dispatch(F && f, FieldRef && field)
{
    switch (field._which)
    {
        case Types::Null:
            return f(field.template get<vexo::sql::Null>());
        case Types::UInt64:
            return f(field.template get<vexo::sql::UInt64>());
        case Types::Int64:
            return f(field.template get<vexo::sql::Int64>());
        case Types::Float64:
            return f(field.template get<vexo::sql::Float64>());
        case Types::UInt128:
            return f(field.template get<vexo::sql::UInt128>());
        case Types::Int128:
            return f(field.template get<vexo::sql::Int128>());
        case Types::String:
            return f(field.template get<vexo::sql::String>());
        case Types::Array:
            return f(field.template get<vexo::sql::Array>());
        case Types::Tuple:
            return f(field.template get<vexo::sql::Tuple>());
        case Types::UInt256:
            return f(field.template get<vexo::sql::UInt256>());
        case Types::Int256:
            return f(field.template get<vexo::sql::Int256>());
        case Types::Map:
            return f(field.template get<vexo::sql::Map>());
        case Types::Bool:
        {
            bool value = field.getBool();
            return f(value);
        }
        case Types::Object:
            return f(field.template get<vexo::sql::Object>());
        case Types::IPv4:
            return f(field.template get<vexo::sql::IPv4>());
        case Types::IPv6:
            return f(field.template get<vexo::sql::IPv6>());
    }
    throw InternalException("Bad type of FieldVal: %d", static_cast<UInt32>(field._which));
}

/// Base of the stateless visitors over FieldVal payloads.
template <typename R = void>
struct StaticVisitor
{
    using ResultType = R;
};

/// Calls the visitor's operator() for the payload of the value's tag.
template <typename Visitor, typename F>
auto applyVisitor(Visitor && visitor, F && field)
{
    return FieldVal::dispatch(std::forward<Visitor>(visitor), std::forward<F>(field));
}

}
