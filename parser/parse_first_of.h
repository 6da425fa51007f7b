#pragma once

#include "parser/iparser_base.h"

/// The body of every statement dispatcher.

namespace vexo::sql
{

/// Tries the member rules in the order given, each built on the stack for
/// this call only, and stops at the first that matches; its result, position
/// and node are the dispatcher's. A member that fails leaves the position and
/// the node as they were (the contract of IParser::parse), so every member
/// starts at the same token. With no member nothing matches.
template <typename... Members>
bool parseFirstOf(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return (false || ... || Members().parse(pos, node, expected));
}

}
