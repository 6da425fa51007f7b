#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.


/// The CREATE dispatcher.

}
