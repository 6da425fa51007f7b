#pragma once

#include <compare>

#include "base/types.h"
#include "base/wide_integer.h"

namespace vexo::sql
{

/// An IPv4 address: the 32-bit value, first octet in the most significant byte.
struct IPv4
{
    UInt32 _value = 0;

    constexpr IPv4() = default;
    constexpr explicit IPv4(UInt32 value) : _value(value) { }
    constexpr UInt32 toUnderType() const { return _value; }
    friend constexpr auto operator<=>(const IPv4 &, const IPv4 &) = default;
};

/// An IPv6 address as a 128-bit value; its 16 storage bytes (limb 0 first,
/// each limb least significant byte first) are the address bytes in order.
struct IPv6
{
    UInt128 _value;

    constexpr IPv6() = default;
    constexpr explicit IPv6(UInt128 value) : _value(value) { }
    constexpr const UInt128 & toUnderType() const { return _value; }
    friend constexpr bool operator==(const IPv6 &, const IPv6 &) = default;
};

}
