#include "parser/mysql/parser_create_query.h"

#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.


/// The CREATE dispatcher.

/// CREATE TABLE | DATABASE | EVENT | INDEX | VIEW | TRIGGER | FUNCTION | PROCEDURE | SERVER | LOGFILE GROUP
///         | TABLESPACE | RESOURCE GROUP | SPATIAL REFERENCE SYSTEM ...
bool ParserCreateQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<>(pos, node, expected);
}

}
