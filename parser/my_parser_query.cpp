#include "parser/my_parser_query.h"

#include "parser/my_parser_query_members.h"

namespace vexo::sql
{

/// statement := create | alter | drop | lock | use-or-flush | insert | delete | update | rename-table
///            | transaction | sequence | select-with-union | set | account | truncate | table-maintenance
bool MyParserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return MyParserQueryMembers::parse(pos, node, expected);
}

}
