#pragma once

#include "parser/mysql/plsql/parser_pl_sql_query.h"

/// The DECLARE statements at the head of a block body.

namespace vexo::sql::myparser
{

/// DECLARE declaration separator [DECLARE declaration separator ...]
/// (a handler's own statement ends it, so no separator follows a handler)
class ParserDeclareOption : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "declare query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// SQLSTATE [VALUE] 'state' | SQLWARNING | SQLEXCEPTION | NOT FOUND | error_code | condition_name
class ParserDeclareHandlerConditionVal : public IParserBase
{
public:
    const char * getName() const override { return "declare handle condition value query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
