/*
 * Gives each exception category a display name and builds the exception text. The constructor
 * wraps the category name and the message into JSON for what(), and keeps the category and the
 * unwrapped message as fields. Message formatting is handed to ExceptionFormatValue. A failure
 * there, or a null C-string argument, is reported as an InternalException that carries both the
 * format text and the secondary error.
 */
#include "common/exception.h"

#include "common/string_util.h"

namespace vexo::sql
{

// The rows are not in enum order and NETWORK has none. Lookup scans the whole table, so a new
// category only needs its own row here, or its name falls back to "Unknown".
const ExceptionEntry EXCEPTION_MAP[41] = {
    {ExceptionType::INVALID, "Invalid"},
    {ExceptionType::OUT_OF_RANGE, "Out of Range"},
    {ExceptionType::CONVERSION, "Conversion"},
    {ExceptionType::UNKNOWN_TYPE, "Unknown Type"},
    {ExceptionType::DECIMAL, "Decimal"},
    {ExceptionType::MISMATCH_TYPE, "Mismatch Type"},
    {ExceptionType::DIVIDE_BY_ZERO, "Divide by Zero"},
    {ExceptionType::OBJECT_SIZE, "Object Size"},
    {ExceptionType::INVALID_TYPE, "Invalid type"},
    {ExceptionType::SERIALIZATION, "Serialization"},
    {ExceptionType::TRANSACTION, "TransactionContext"},
    {ExceptionType::NOT_IMPLEMENTED, "Not implemented"},
    {ExceptionType::EXPRESSION, "Expression"},
    {ExceptionType::CATALOG, "Catalog"},
    {ExceptionType::PARSER, "Parser"},
    {ExceptionType::BINDER, "Binder"},
    {ExceptionType::PLANNER, "Planner"},
    {ExceptionType::SCHEDULER, "Scheduler"},
    {ExceptionType::EXECUTOR, "Executor"},
    {ExceptionType::CONSTRAINT, "Constraint"},
    {ExceptionType::INDEX, "Index"},
    {ExceptionType::STAT, "Stat"},
    {ExceptionType::CONNECTION, "Connection"},
    {ExceptionType::SYNTAX, "Syntax"},
    {ExceptionType::SETTINGS, "Settings"},
    {ExceptionType::OPTIMIZER, "Optimizer"},
    {ExceptionType::NULL_POINTER, "NullPointer"},
    {ExceptionType::IO, "IO"},
    {ExceptionType::INTERRUPT, "INTERRUPT"},
    {ExceptionType::FATAL, "FATAL"},
    {ExceptionType::INTERNAL, "INTERNAL"},
    {ExceptionType::INVALID_INPUT, "Invalid Input"},
    {ExceptionType::OUT_OF_MEMORY, "Out of Memory"},
    {ExceptionType::PERMISSION, "Permission"},
    {ExceptionType::PARAMETER_NOT_RESOLVED, "Parameter Not Resolved"},
    {ExceptionType::PARAMETER_NOT_ALLOWED, "Parameter Not Allowed"},
    {ExceptionType::DEPENDENCY, "Dependency"},
    {ExceptionType::MISSING_EXTENSION, "Missing Extension"},
    {ExceptionType::HTTP, "HTTP"},
    {ExceptionType::AUTOLOAD, "Extension Autoloading"},
    {ExceptionType::SEQUENCE, "Sequence"},
};

// The base class is built from ToJSON before the members, so what() already holds the wrapped text
// when the constructor body runs.
Exception::Exception(ExceptionType exception_type, const String & message)
    : std::runtime_error(ToJSON(exception_type, message))
    , type(exception_type)
    , raw_message(message)
{ }

String Exception::ExceptionTypeToString(ExceptionType type)
{
    // Linear scan; the first row whose type matches wins.
    for (const auto & entry : EXCEPTION_MAP)
        if (entry.type == type)
            return entry.text;
    // Reached for NETWORK or any value outside the enum, e.g. ExceptionType::NETWORK gives
    // "Unknown".
    return "Unknown";
}

String Exception::ToJSON(ExceptionType type, const String & message)
{
    return StringUtil::ToJSONMap(ExceptionTypeToString(type), message, {});
}

String Exception::ConstructMessageRecursive(const String & msg, std::vector<ExceptionFormatValue> & values)
{
    // Base case of the template recursion: every argument is now in `values`, so the format is
    // applied exactly once.
    return ExceptionFormatValue::Format(msg, values);
}

String Exception::SecondaryFailureMessage(const String & format, const String & error)
{
    // E.g. format "x=%d" and error "bad" give two lines: "Primary exception: x=%d" and "Secondary
    // exception in ExceptionFormatValue: bad".
    return "Primary exception: " + format + "\nSecondary exception in ExceptionFormatValue: " + error;
}

void Exception::ThrowNullStringArgument(const String & format)
{
    // The null C string is reported against the format text before any argument is formatted.
    throw InternalException(SecondaryFailureMessage(format, "null string argument"));
}

InternalException::InternalException(const String & msg) : Exception(ExceptionType::INTERNAL, msg)
{ }

// Fixed message whose category is INTERRUPT, so what() carries the display name "INTERRUPT".
InterruptException::InterruptException() : Exception(ExceptionType::INTERRUPT, "Interrupted")
{ }

}
