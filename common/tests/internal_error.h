#pragma once

#include <optional>

#include "common/exception.h"

namespace vexo::sql::test_support
{

/// Runs `action` and returns the message of the InternalException it
/// throws (as given, before the JSON wrapping), or nothing when it throws none.
template <typename F>
std::optional<String> internalErrorOf(F && action)
{
    try
    {
        action();
    }
    catch (const InternalException & e)
    {
        return e.raw_message;
    }
    return std::nullopt;
}

}
