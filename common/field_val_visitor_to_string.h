#pragma once

#include "base/types.h"
#include "common/field_val.h"

namespace vexo::sql
{

/// The SQL literal text of a value: NULL, true/false, numbers, quoted strings,
/// quoted wide integers and addresses, [array], (tuple) or tuple(one), {"key": value}.
class FieldVisitorToString : public StaticVisitor<String>
{
public:
    String operator()(const Null & x) const;
    String operator()(const UInt64 & x) const;
    String operator()(const Int64 & x) const;
    String operator()(const Float64 & x) const;
    String operator()(const UInt128 & x) const;
    String operator()(const Int128 & x) const;
    String operator()(const UInt256 & x) const;
    String operator()(const Int256 & x) const;
    String operator()(const String & x) const;
    String operator()(const Array & x) const;
    String operator()(const Tuple & x) const;
    String operator()(const Map & x) const;
    String operator()(const Object & x) const;
    String operator()(const bool & x) const;
    String operator()(const IPv4 & x) const;
    String operator()(const IPv6 & x) const;
};

/// Shorthand: the SQL text of a value.
String toString(const FieldVal & value);

}
