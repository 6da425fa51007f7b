#pragma once

#include "parser/mysql/plsql/parser_pl_sql_query.h"

/// OPEN and CLOSE of a cursor and GET DIAGNOSTICS, items of a block body.

namespace vexo::sql::myparser
{

/// OPEN cursor separator
class ParserOpenCursorStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    /// The same description as CLOSE: it is what syntax errors list.
    const char * getName() const override { return "close cursor query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CLOSE cursor separator
class ParserCloseCursorStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "close cursor query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// GET [CURRENT] [STACKED] DIAGNOSTICS {CONDITION n condition_item, ... | statement_item, ...}
/// The separator after it is left to the body.
class ParserGetDiagnosticsQuery : public IParserBase
{
public:
    const char * getName() const override { return "get diagnostics query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// target [NUMBER] [ROW_COUNT]
class ParserStatementItem : public IParserBase
{
public:
    const char * getName() const override { return "statement information item"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// target [CLASS_ORIGIN] [SUBCLASS_ORIGIN] ... [CURSOR_NAME]
class ParserConditionItem : public IParserBase
{
public:
    const char * getName() const override { return "condition information item"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
