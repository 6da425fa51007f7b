#include "parser/mysql/parser_create_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.


/// The CREATE dispatcher.

/// CREATE TABLE | DATABASE | EVENT | INDEX | VIEW | TRIGGER | FUNCTION | PROCEDURE | SERVER | LOGFILE GROUP
///         | TABLESPACE | RESOURCE GROUP | SPATIAL REFERENCE SYSTEM ...
bool ParserCreateQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<ParserCreateServerQuery, ParserCreateLogfileGroupQuery, ParserCreateTablespaceQuery,
                        ParserCreateResourceGroupQuery, ParserCreateSpatialReferenceSystemQuery>(pos, node, expected);
}

}
