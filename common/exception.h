/*
 * Declares the exception categories and the exception types that the parser library throws.
 * Exception derives from std::runtime_error and has a JSON what() text. The variadic constructors
 * turn printf-style arguments into ExceptionFormatValue entries one at a time through template
 * recursion, then format them all in a single call. InternalException and InterruptException each
 * fix their category.
 */
#pragma once

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "base/types.h"
#include "common/exception_format_value.h"

namespace vexo::sql
{

// The numeric values need not follow the row order of EXCEPTION_MAP, because names are found by
// scanning, not by indexing.
enum class ExceptionType : int
{
    INVALID = 0,
    OUT_OF_RANGE = 1,
    CONVERSION = 2,
    UNKNOWN_TYPE = 3,
    DECIMAL = 4,
    MISMATCH_TYPE = 5,
    DIVIDE_BY_ZERO = 6,
    OBJECT_SIZE = 7,
    INVALID_TYPE = 8,
    SERIALIZATION = 9,
    TRANSACTION = 10,
    NOT_IMPLEMENTED = 11,
    EXPRESSION = 12,
    CATALOG = 13,
    PARSER = 14,
    PLANNER = 15,
    SCHEDULER = 16,
    EXECUTOR = 17,
    CONSTRAINT = 18,
    INDEX = 19,
    STAT = 20,
    CONNECTION = 21,
    SYNTAX = 22,
    SETTINGS = 23,
    BINDER = 24,
    NETWORK = 25,
    OPTIMIZER = 26,
    NULL_POINTER = 27,
    IO = 28,
    INTERRUPT = 29,
    FATAL = 30,
    INTERNAL = 31,
    INVALID_INPUT = 32,
    OUT_OF_MEMORY = 33,
    PERMISSION = 34,
    PARAMETER_NOT_RESOLVED = 35,
    PARAMETER_NOT_ALLOWED = 36,
    DEPENDENCY = 37,
    HTTP = 38,
    MISSING_EXTENSION = 39,
    AUTOLOAD = 40,
    SEQUENCE = 41,
};

struct ExceptionEntry
{
    ExceptionType type;
    // Fixed-size name buffer: every display name must fit in 47 characters plus the terminator.
    char text[48];
};

/// Display names of the exception types; NETWORK has no row.
extern const ExceptionEntry EXCEPTION_MAP[41];

/// The error of the parser library: what() is the JSON text
/// {"exception_type":"<display name>","exception_message":"<message>"}.
class Exception : public std::runtime_error
{
public:
    Exception(ExceptionType exception_type, const String & message);

    /// The category and the message as given, before the JSON wrapping.
    ExceptionType type;
    String raw_message;

    static String ExceptionTypeToString(ExceptionType type);
    static String ToJSON(ExceptionType type, const String & message);

    // Entry point for formatting: it reserves one slot per argument, then peels the arguments off
    // one by one. E.g. ("%s has %d", name, 3) yields a STRING and an INTEGER value before Format
    // runs.
    template <typename... ARGS>
    static String ConstructMessage(const String & msg, ARGS... params)
    {
        std::vector<ExceptionFormatValue> values;
        values.reserve(sizeof...(params));
        return ConstructMessageRecursive(msg, values, params...);
    }

    static String ConstructMessageRecursive(const String & msg, std::vector<ExceptionFormatValue> & values);

    template <typename T, typename... ARGS>
    static String ConstructMessageRecursive(const String & msg, std::vector<ExceptionFormatValue> & values, T param,
                                            ARGS... params)
    {
        using U = std::decay_t<T>;
        // Only raw C strings can be null. The check runs before conversion, because building a
        // String from a null pointer is undefined behaviour.
        if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, char *>)
            if (param == nullptr)
                ThrowNullStringArgument(msg);
        // Arguments are appended in call order, and the printf-style conversions consume them in
        // that order.
        values.push_back(ExceptionFormatValue::CreateFormatValue<T>(param));
        return ConstructMessageRecursive(msg, values, params...);
    }

    /// The message used when formatting `format` failed with `error`.
    static String SecondaryFailureMessage(const String & format, const String & error);

private:
    // Throws InternalException and never returns, so the null argument is never converted.
    [[noreturn]] static void ThrowNullStringArgument(const String & format);
};

/// What the parser library and the rewrite code throw.
class InternalException : public Exception
{
public:
    explicit InternalException(const String & msg);

    // Formats msg with params first, then delegates to the single-message constructor, so the
    // category is always INTERNAL.
    template <typename... ARGS>
    explicit InternalException(const String & msg, ARGS... params) : InternalException(ConstructMessage(msg, params...))
    { }
};

class InterruptException : public Exception
{
public:
    InterruptException();
};

}
