#pragma once

#include <double-conversion/double-conversion.h>

namespace vexo::sql
{

/// The process-wide double-conversion converter; emit_decimal_point makes a
/// whole number in decimal notation end with a point ("1.").
template <bool emit_decimal_point>
class DoubleConverter
{
public:
    /// Room for the longest text of any mode.
    static constexpr int MAX_REPRESENTATION_LENGTH = 123;
    using BufferType = char[MAX_REPRESENTATION_LENGTH];

    static const double_conversion::DoubleToStringConverter & instance()
    {
        /// Initialised once, thread-safely, and only read afterwards.
        static const double_conversion::DoubleToStringConverter converter(
            emit_decimal_point ? double_conversion::DoubleToStringConverter::EMIT_TRAILING_DECIMAL_POINT
                               : double_conversion::DoubleToStringConverter::NO_FLAGS,
            "inf", "nan", 'e', -6, 21, 6, 1);
        return converter;
    }
};

}
