#pragma once

namespace vexo::sql
{

/// Throws InternalException "Query is nested too deeply" when the calling
/// thread's stack is close to running out. The query grammar recurses through
/// subqueries and bracketed table references, and the parse entry sets no
/// depth limit, so the rules that nest call this before going one level deeper.
void checkQueryNestingDepth();

}
