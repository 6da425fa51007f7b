#include "parser/iast.h"

namespace vexo::sql
{

void IAST::throwCastError()
{
    throw InternalException("Failed to cast statement to type - statement type mismatch");
}

}
