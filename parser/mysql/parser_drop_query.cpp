#include "parser/mysql/parser_drop_query.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.


/// The DROP dispatcher.

}
