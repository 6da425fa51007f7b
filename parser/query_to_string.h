#pragma once

#include "base/types.h"
#include "parser/iast.h"

namespace vexo::sql
{

/// The library never turns a tree back into text: both give the empty string.
String queryToString(const ASTPtr & query);
String queryToString(const IAST & query);

}
