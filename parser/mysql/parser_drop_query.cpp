#include "parser/mysql/parser_drop_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.


/// The DROP dispatcher.

/// DROP TABLE | DATABASE | EVENT | FUNCTION | PROCEDURE | TRIGGER | TABLESPACE | SERVER | LOGFILE GROUP
///       | SPATIAL REFERENCE SYSTEM | INDEX | VIEW ...
bool ParserDropQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<ParserDropTablespaceQuery, ParserDropServerQuery, ParserDropLogfileGroupQuery,
                        ParserDropSpatialReferenceSystemQuery>(pos, node, expected);
}

}
