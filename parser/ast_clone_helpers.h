#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// Sets `slot`, a child member of a fresh copy, to a deep copy of `source`;
/// an empty source stays empty. The copy runs through cloneInPlace, so a
/// very deep tree (a long chain of joins) is copied by a loop, not by
/// nested calls.
inline void cloneChild(ASTPtr & slot, const ASTPtr & source)
{
    slot = source;
    cloneInPlace(slot);
}

/// Deep copy of an optional child: an empty pointer stays empty.
inline ASTPtr cloneIfSet(const ASTPtr & child)
{
    return child ? child->clone() : ASTPtr{};
}

}
