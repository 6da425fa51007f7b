#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// Deep copy of an optional child: an empty pointer stays empty.
inline ASTPtr cloneIfSet(const ASTPtr & child)
{
    return child ? child->clone() : ASTPtr{};
}

}
