#pragma once

#include "parser/iparser_base.h"

/// CREATE, ALTER and DROP of triggers, stored procedures and stored
/// functions: members of the CREATE, ALTER and DROP dispatchers.

namespace vexo::sql::myparser
{

/// CREATE [DEFINER = name] TRIGGER [IF NOT EXISTS] name {BEFORE | AFTER} {INSERT | UPDATE | DELETE}
///     ON table FOR EACH ROW [FOLLOWS other] [PRECEDES other] body
class ParserCreateTriggerQuery : public IParserBase
{
public:
    const char * getName() const override { return "create trigger query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP TRIGGER [IF EXISTS] name
class ParserDropTriggerQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop trigger query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE [DEFINER = name] PROCEDURE [IF NOT EXISTS] name ([parameter, ...]) [characteristics] body
class ParserCreateProcedureQuery : public IParserBase
{
public:
    const char * getName() const override { return "create procedure query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [IN] [OUT] [INOUT] name type: one parameter of a procedure
class ParserProcedureProcParamter : public IParserBase
{
public:
    const char * getName() const override { return "procedure proc parameter query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER PROCEDURE name [characteristics]
class ParserAlterProcedureQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter procedure query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP PROCEDURE [IF EXISTS] name
class ParserDropProcedureQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop procedure query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE [DEFINER = name] [AGGREGATE] FUNCTION [IF NOT EXISTS] name
///     {([column, ...]) RETURNS type [characteristics] body | RETURNS}
class ParserCreateFunctionQuery : public IParserBase
{
public:
    const char * getName() const override { return "create function query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER FUNCTION name [characteristics]
class ParserAlterFunctionQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter function query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP FUNCTION [IF EXISTS] name
class ParserDropFunctionQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop function query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
