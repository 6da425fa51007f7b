#include "parser/mysql/parser_alter_query.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.


/// The ALTER dispatcher.

}
