#pragma once

#include "parser/iparser_base.h"

/// The short account statements: DROP USER, RENAME USER, CREATE ROLE, DROP
/// ROLE, SET DEFAULT ROLE, SET ROLE and SET PASSWORD.

namespace vexo::sql::myparser
{

/// DROP USER [IF EXISTS] users
class ParserDropUserQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse drop user query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// RENAME USER old TO new [, old TO new ...]
class ParserRenameUserQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse rename user query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// old TO new: one pair of RENAME USER.
class ParserRenameUser : public IParserBase
{
public:
    const char * getName() const override { return "parse rename user"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE ROLE [IF NOT EXISTS] roles
class ParserCreateRoleQuery : public IParserBase
{
public:
    const char * getName() const override { return "create role query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP ROLE [IF EXISTS] roles
class ParserDropRoleQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse drop role query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// SET DEFAULT ROLE (NONE | ALL | roles) TO users
class ParserSetDefaultRoleQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse set default role query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// SET ROLE (DEFAULT | NONE | ALL EXCEPT roles | ALL | roles)
class ParserSetRoleQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse set role query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// SET PASSWORD [FOR user] [= 'secret'] [TO RANDOM] [REPLACE 'current'] [RETAIN CURRENT PASSWORD]
class ParserSetPasswordQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse set password query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
