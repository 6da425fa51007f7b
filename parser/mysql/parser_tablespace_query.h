#pragma once

#include "parser/iparser_base.h"

/// CREATE, ALTER and DROP TABLESPACE; CREATE, ALTER and DROP LOGFILE GROUP.

namespace vexo::sql::myparser
{

/// CREATE [UNDO] TABLESPACE name [ADD DATAFILE 'file'] [AUTOEXTEND_SIZE [=] n]
///     [innodb options] [ndb options] [ENGINE [=] name] [ENGINE_ATTRIBUTE [=] 'text']
class ParserCreateTablespaceQuery : public IParserBase
{
public:
    const char * getName() const override { return "create tablespace query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER [UNDO] TABLESPACE name [ndb options] [RENAME TO name] [innodb options]
///     [ENGINE [=] name] [ENGINE_ATTRIBUTE [=] 'text']
class ParserAlterTablespaceQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter tablespace query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP [UNDO] TABLESPACE name [ENGINE [=] name]
class ParserDropTablespaceQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop tablespace query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE LOGFILE GROUP name ADD UNDOFILE 'file' [options] ENGINE [=] name
class ParserCreateLogfileGroupQuery : public IParserBase
{
public:
    const char * getName() const override { return "create logfile group query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER LOGFILE GROUP name ADD UNDOFILE 'file' [INITIAL_SIZE [=] n] [WAIT] ENGINE [=] name
class ParserAlterLogfileGroupQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter logfile group query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP LOGFILE GROUP name ENGINE [=] name
class ParserDropLogfileGroupQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop logfile group query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
