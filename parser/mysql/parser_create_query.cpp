#include "parser/mysql/parser_create_query.h"

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.


/// The CREATE dispatcher.

}
