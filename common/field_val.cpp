/*
 * Implements the run-time side of the tagged literal FieldVal: tag names, construction,
 * destruction, assignment and equality. One switch, withPayloadType, maps a tag to its C++ payload
 * type and hands that type to a generic lambda, so each operation is written once for all tags.
 * Bool is stored as a UInt64 word, and every copy or move rewrites that word to 0 or 1. A move
 * leaves the source with its tag but an emptied payload.
 */
#include "common/field_val.h"

namespace vexo::sql
{

std::string_view fieldTypeToString(FieldVal::Types::Which type)
{
    switch (type)
    {
        case FieldVal::Types::Null:
            return "Null";
        case FieldVal::Types::UInt64:
            return "UInt64";
        case FieldVal::Types::Int64:
            return "Int64";
        case FieldVal::Types::Float64:
            return "Float64";
        case FieldVal::Types::UInt128:
            return "UInt128";
        case FieldVal::Types::Int128:
            return "Int128";
        case FieldVal::Types::String:
            return "String";
        case FieldVal::Types::Array:
            return "Array";
        case FieldVal::Types::Tuple:
            return "Tuple";
        case FieldVal::Types::UInt256:
            return "UInt256";
        case FieldVal::Types::Int256:
            return "Int256";
        case FieldVal::Types::Map:
            return "Map";
        case FieldVal::Types::Bool:
            return "Bool";
        case FieldVal::Types::Object:
            return "Object";
        case FieldVal::Types::IPv4:
            return "IPv4";
        case FieldVal::Types::IPv6:
            return "IPv6";
    }
    // Only reached for a tag value outside the enum, since every enumerator has a case.
    return "Unknown";
}

std::string_view FieldVal::getTypeName() const
{
    return fieldTypeToString(_which);
}

namespace
{

/// Calls f with a null pointer of the payload type of `which`, so that one
/// switch serves construction, assignment and destruction.
template <typename F>
void withPayloadType(FieldVal::Types::Which which, F && f)
{
    // The pointer only carries the type and is never dereferenced.
    switch (which)
    {
        case FieldVal::Types::Null:
            return f(static_cast<Null *>(nullptr));
        case FieldVal::Types::UInt64:
            return f(static_cast<UInt64 *>(nullptr));
        case FieldVal::Types::Int64:
            return f(static_cast<Int64 *>(nullptr));
        case FieldVal::Types::Float64:
            return f(static_cast<Float64 *>(nullptr));
        case FieldVal::Types::UInt128:
            return f(static_cast<UInt128 *>(nullptr));
        case FieldVal::Types::Int128:
            return f(static_cast<Int128 *>(nullptr));
        case FieldVal::Types::String:
            return f(static_cast<String *>(nullptr));
        case FieldVal::Types::Array:
            return f(static_cast<Array *>(nullptr));
        case FieldVal::Types::Tuple:
            return f(static_cast<Tuple *>(nullptr));
        case FieldVal::Types::UInt256:
            return f(static_cast<UInt256 *>(nullptr));
        case FieldVal::Types::Int256:
            return f(static_cast<Int256 *>(nullptr));
        case FieldVal::Types::Map:
            return f(static_cast<Map *>(nullptr));
        case FieldVal::Types::Bool:
            // Bool shares the UInt64 payload, so Bool values are built, destroyed and compared as
            // words.
            return f(static_cast<UInt64 *>(nullptr));
        case FieldVal::Types::Object:
            return f(static_cast<Object *>(nullptr));
        case FieldVal::Types::IPv4:
            return f(static_cast<IPv4 *>(nullptr));
        case FieldVal::Types::IPv6:
            return f(static_cast<IPv6 *>(nullptr));
    }
}

/// A moved-from payload is left empty (strings, sequences, objects); scalars are copied.
template <typename T>
void clearMovedFrom(T & value)
{
    // Payload types with clear() are emptied. For an Int64 or IPv4 payload nothing happens, and
    // the source keeps its value.
    if constexpr (requires { value.clear(); })
        value.clear();
}

}

void FieldVal::create(const FieldVal & rhs)
{
    withPayloadType(rhs._which, [&]<typename T>(T *) { createConcrete<T>(rhs._which, rhs.get<T>()); });
    // Normalises the word, e.g. a Bool source holding 2 gives a copy holding 1.
    if (_which == Types::Bool)
        get<vexo::sql::UInt64>() = rhs.getBool() ? 1 : 0;
}

void FieldVal::create(FieldVal && rhs)
{
    withPayloadType(rhs._which, [&]<typename T>(T *) {
        createConcrete<T>(rhs._which, std::move(rhs.get<T>()));
        // The source keeps its tag, so its destructor still finds a live payload of that type.
        clearMovedFrom(rhs.get<T>());
    });
    if (_which == Types::Bool)
        get<vexo::sql::UInt64>() = getBool() ? 1 : 0;
}

void FieldVal::destroy()
{
    withPayloadType(_which, [&]<typename T>(T *) { get<T>().~T(); });
}

void FieldVal::assignSameType(const FieldVal & rhs)
{
    // Same tag means same payload type, so plain payload assignment works without destroying and
    // rebuilding.
    withPayloadType(_which, [&]<typename T>(T *) { get<T>() = rhs.get<T>(); });
    if (_which == Types::Bool)
        get<vexo::sql::UInt64>() = rhs.getBool() ? 1 : 0;
}

void FieldVal::assignSameType(FieldVal && rhs)
{
    withPayloadType(_which, [&]<typename T>(T *) {
        get<T>() = std::move(rhs.get<T>());
        clearMovedFrom(rhs.get<T>());
    });
    if (_which == Types::Bool)
        get<vexo::sql::UInt64>() = getBool() ? 1 : 0;
}

FieldVal & FieldVal::operator=(const FieldVal & rhs)
{
    // Without this check, self-assignment with a different tag would destroy the payload before
    // copying it.
    if (this == &rhs)
        return *this;
    if (_which == rhs._which)
    {
        assignSameType(rhs);
        return *this;
    }
    // The old payload is gone before the copy starts, so the object is first made a valid Null. If
    // copying throws, it stays a Null rather than holding a destroyed payload.
    destroy();
    createConcrete<vexo::sql::Null>(Types::Null, vexo::sql::Null{});
    try
    {
        create(rhs);
    }
    catch (...)
    {
        /// Memory exhausted while copying: stay a valid Null.
        createConcrete<vexo::sql::Null>(Types::Null, vexo::sql::Null{});
        // The original error reaches the caller only after the state has been repaired.
        throw;
    }
    return *this;
}

FieldVal & FieldVal::operator=(FieldVal && rhs) noexcept
{
    if (this == &rhs)
        return *this;
    if (_which == rhs._which)
    {
        assignSameType(std::move(rhs));
        return *this;
    }
    destroy();
    // Unlike the copy path, no intermediate Null is built; the operator is declared noexcept.
    create(std::move(rhs));
    return *this;
}

bool operator==(const FieldVal & lhs, const FieldVal & rhs)
{
    // Different tags are never equal, even Int64 1 against UInt64 1.
    if (lhs._which != rhs._which)
        return false;
    bool equal = false;
    // Payload == decides. So a Float64 NaN never equals itself, and two Nulls differ when one of
    // them is an infinity.
    withPayloadType(lhs._which, [&]<typename T>(T *) { equal = lhs.get<T>() == rhs.get<T>(); });
    return equal;
}

}
