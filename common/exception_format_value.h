#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "base/types.h"

namespace vexo::sql
{

enum class ExceptionFormatValueType : UInt8
{
    FORMAT_VALUE_TYPE_DOUBLE = 0,
    FORMAT_VALUE_TYPE_INTEGER = 1,
    FORMAT_VALUE_TYPE_STRING = 2,
};

/// One argument of a printf-style exception message. Only the field of its
/// type is meaningful, the others are zero or empty.
struct ExceptionFormatValue
{
    explicit ExceptionFormatValue(double dbl_val);
    explicit ExceptionFormatValue(Int64 int_val);
    explicit ExceptionFormatValue(String str_val);

    ExceptionFormatValueType _type;
    double _dbl_val = 0;
    Int64 _int_val = 0;
    String _str_val;

    /// Floating-point values give DOUBLE; integers of any width and enumerations
    /// give INTEGER (as a signed 64-bit number); strings, C strings and string
    /// views give STRING. A null C string must be rejected by the caller.
    template <typename T>
    static ExceptionFormatValue CreateFormatValue(T value)
    {
        using U = std::decay_t<T>;
        if constexpr (std::is_floating_point_v<U>)
            return ExceptionFormatValue(static_cast<double>(value));
        else if constexpr (std::is_enum_v<U>)
            return ExceptionFormatValue(static_cast<Int64>(value));
        else if constexpr (std::is_integral_v<U>)
            return ExceptionFormatValue(static_cast<Int64>(value));
        else if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, char *>)
            return ExceptionFormatValue(String(value));
        else
            return ExceptionFormatValue(String(std::string_view(value)));
    }

    /// printf-style formatting of `format` over `values` (fmt's run-time argument
    /// list). A formatting failure throws an InternalException whose message
    /// names both the format and the library's error.
    static String Format(const String & format, const std::vector<ExceptionFormatValue> & values);
};

}
