#pragma once

#include <utility>

#include "base/types.h"

namespace vexo::sql::detail
{

/// Holds an owned string; used as a base constructed before the buffer that
/// reads or writes it.
struct StringHolder
{
    StringHolder() = default;
    explicit StringHolder(String value) : _value(std::move(value)) { }
    String _value;
};

}
