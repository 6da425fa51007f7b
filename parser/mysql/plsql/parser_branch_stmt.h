#pragma once

#include "parser/mysql/plsql/parser_pl_sql_query.h"

/// IF and CASE statements of a block body, and the ITERATE and LEAVE
/// statements that only their branches hold.

namespace vexo::sql::myparser
{

/// IF expr THEN stmt {ELSEIF expr THEN stmt | ELSE stmt}... END IF separator
class ParserIfStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "if statement query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CASE [expr] WHEN expr THEN stmt {WHEN expr THEN stmt | ELSE stmt}... END CASE separator
class ParserCaseStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "case statement query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ITERATE label separator
class ParserIterateStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "iterate statement query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// LEAVE label separator
class ParserLeaveStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "leave statement query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
