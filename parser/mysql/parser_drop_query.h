#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.


/// The DROP dispatcher.

}
