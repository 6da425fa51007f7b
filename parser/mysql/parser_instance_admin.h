#pragma once

#include "parser/iparser_base.h"

/// CREATE and DROP SPATIAL REFERENCE SYSTEM, CREATE RESOURCE GROUP and ALTER INSTANCE.

namespace vexo::sql::myparser
{

/// CREATE [OR REPLACE] SPATIAL REFERENCE SYSTEM [IF NOT EXISTS] srid
///     [NAME 'n'] [DEFINITION 'd'] [ORGANIZATION 'o' IDENTIFIED BY id] [DESCRIPTION 'x']
class ParserCreateSpatialReferenceSystemQuery : public IParserBase
{
public:
    const char * getName() const override { return "create spatial reference system query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP SPATIAL REFERENCE SYSTEM [IF EXISTS] srid
class ParserDropSpatialReferenceSystemQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop spatial reference system query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE RESOURCE GROUP: claims the statement without building a node, so
/// that it is reported as not parsed.
class ParserCreateResourceGroupQuery : public IParserBase
{
public:
    const char * getName() const override { return "create resource group query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER INSTANCE [action]
class ParserAlterInstanceQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter instance query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
