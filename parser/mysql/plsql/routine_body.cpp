#include "parser/mysql/plsql/routine_body.h"

#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/parser_pl_sql_query.h"
#include "parser/query_depth_guard.h"

namespace vexo::sql::myparser
{

/// compound_statement | plain_statement; a body that begins with BEGIN is a block or nothing.
bool parseRoutineBody(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    /// A plain body may be another CREATE with a body of its own.
    checkQueryNestingDepth();
    if (ParserPlSqlQuery(TokenType::Semicolon).parse(pos, node, expected))
        return true;
    if (ParserKeyword("BEGIN").checkWithoutMoving(pos, expected))
        return false;
    return MyParserQuery(false).parse(pos, node, expected);
}

/// [DEFINER = name]
bool parseDefinerClause(IParser::Pos & pos, Expected & expected, String & definer)
{
    if (!ParserKeyword("DEFINER").ignore(pos, expected))
        return true;
    return ParserToken(TokenType::Equals).ignore(pos, expected) && ParserSqlCommonName(pos, expected, definer, false);
}

/// verb [DEFINER = name] object
bool parseDefinerHead(IParser::Pos & pos, Expected & expected, StaticText verb, StaticText object, String & definer)
{
    return ParserKeyword(verb).ignore(pos, expected) && parseDefinerClause(pos, expected, definer)
        && ParserKeyword(object).ignore(pos, expected);
}

}
