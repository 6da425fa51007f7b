/*
 * Turns the collected message arguments into an fmt run-time argument list and applies
 * printf-style formatting. Any formatting error becomes an InternalException.
 */
#include "common/exception_format_value.h"

#include <fmt/args.h>
#include <fmt/printf.h>

#include "common/exception.h"

namespace vexo::sql
{

ExceptionFormatValue::ExceptionFormatValue(double dbl_val)
    : _type(ExceptionFormatValueType::FORMAT_VALUE_TYPE_DOUBLE)
    , _dbl_val(dbl_val)
{ }

ExceptionFormatValue::ExceptionFormatValue(Int64 int_val)
    : _type(ExceptionFormatValueType::FORMAT_VALUE_TYPE_INTEGER)
    , _int_val(int_val)
{ }

ExceptionFormatValue::ExceptionFormatValue(String str_val)
    : _type(ExceptionFormatValueType::FORMAT_VALUE_TYPE_STRING)
    , _str_val(std::move(str_val))
{ }

String ExceptionFormatValue::Format(const String & format, const std::vector<ExceptionFormatValue> & values)
{
    try
    {
        // Arguments are pushed in vector order, so the n-th value feeds the n-th conversion in the
        // format.
        fmt::dynamic_format_arg_store<fmt::printf_context> args;
        for (const auto & value : values)
        {
            switch (value._type)
            {
                case ExceptionFormatValueType::FORMAT_VALUE_TYPE_DOUBLE:
                    args.push_back(value._dbl_val);
                    break;
                case ExceptionFormatValueType::FORMAT_VALUE_TYPE_INTEGER:
                    args.push_back(value._int_val);
                    break;
                case ExceptionFormatValueType::FORMAT_VALUE_TYPE_STRING:
                    // The view points into the caller's vector, which outlives the vsprintf call
                    // below.
                    args.push_back(std::string_view(value._str_val));
                    break;
            }
        }
        return fmt::vsprintf(fmt::string_view(format), fmt::basic_format_args<fmt::printf_context>(args));
    }
    catch (const std::exception & e)
    {
        // When fmt rejects the format or its arguments, the thrown text names both the format and
        // fmt's own error message.
        throw InternalException(Exception::SecondaryFailureMessage(format, e.what()));
    }
}

}
