#include "parser/mysql/parser_alter_query.h"

#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.


/// The ALTER dispatcher.

/// ALTER DATABASE | TABLE | VIEW | EVENT | FUNCTION | TABLESPACE | PROCEDURE | LOGFILE GROUP | SERVER | INSTANCE ...
bool ParserAlterQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<>(pos, node, expected);
}

}
