#pragma once

#include "parser/iparser_base.h"

/// LOCK TABLES, LOCK INSTANCE FOR BACKUP, UNLOCK TABLES and UNLOCK INSTANCE.

namespace vexo::sql::myparser
{

/// The LOCK and UNLOCK statements: the first of its members that matches.
class ParserLockQuery : public IParserBase
{
public:
    const char * getName() const override { return "lock query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// LOCK TABLE option | LOCK TABLES [option, ...]
class ParserLockTablesQuery : public IParserBase
{
public:
    const char * getName() const override { return "lock tables query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// name [AS alias] [READ [LOCAL] | LOW_PRIORITY WRITE | WRITE]
class ParserLTOptionQuery : public IParserBase
{
public:
    const char * getName() const override { return "lock table option query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// LOCK INSTANCE FOR BACKUP
class ParserLockInstanceQuery : public IParserBase
{
public:
    const char * getName() const override { return "lock instance query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// UNLOCK TABLE | UNLOCK TABLES
class ParserUnLockTablesQuery : public IParserBase
{
public:
    const char * getName() const override { return "unlock tables query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// UNLOCK INSTANCE
class ParserUnLockInstanceQuery : public IParserBase
{
public:
    const char * getName() const override { return "unlock instance query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
