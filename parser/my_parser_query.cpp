#include "parser/my_parser_query.h"

#include "parser/my_parser_query_members.h"
#include "parser/parser_select_with_union_query.h"

namespace vexo::sql
{

/// statement := create | alter | drop | lock | use-or-flush | insert | delete | update | rename-table
///            | transaction | sequence | select-with-union | set | account | truncate | table-maintenance
bool MyParserQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// Every statement family shares one table of subquery outcomes, so that
    /// the expressions of the statements that open none of their own (table
    /// definitions, stored programs, events) take polynomial time on nested
    /// brackets too.
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);
    return MyParserQueryMembers::parse(pos, node, expected);
}

}
