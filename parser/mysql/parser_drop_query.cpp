#include "parser/mysql/parser_drop_query.h"

#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.


/// The DROP dispatcher.

/// DROP TABLE | DATABASE | EVENT | FUNCTION | PROCEDURE | TRIGGER | TABLESPACE | SERVER | LOGFILE GROUP
///       | SPATIAL REFERENCE SYSTEM | INDEX | VIEW ...
bool ParserDropQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<>(pos, node, expected);
}

}
