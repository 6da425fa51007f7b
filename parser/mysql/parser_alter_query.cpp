#include "parser/mysql/parser_alter_query.h"

#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/parse_first_of.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.


/// The ALTER dispatcher.

/// ALTER DATABASE | TABLE | VIEW | EVENT | FUNCTION | TABLESPACE | PROCEDURE | LOGFILE GROUP | SERVER | INSTANCE ...
bool ParserAlterQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseFirstOf<ParserAlterTablespaceQuery, ParserAlterLogfileGroupQuery, ParserAlterServerQuery,
                        ParserAlterInstanceQuery>(pos, node, expected);
}

}
