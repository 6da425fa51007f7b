#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.


/// The ALTER dispatcher.

}
