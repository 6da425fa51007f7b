#pragma once

#include "parser/iparser_base.h"

/// CREATE, ALTER and DROP SERVER.

namespace vexo::sql::myparser
{

/// CREATE SERVER name FOREIGN DATA WRAPPER wrapper OPTIONS ([option, ...])
class ParserCreateServerQuery : public IParserBase
{
public:
    const char * getName() const override { return "create server query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER SERVER name OPTIONS ([option, ...])
class ParserAlterServerQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter server query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP SERVER [IF EXISTS] name
class ParserDropServerQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop server query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// One element of OPTIONS (...): HOST 'h' | DATABASE 'd' | USER 'u' | PASSWORD 'p'
/// | SOCKET 's' | OWNER 'o' | PORT n, repeated. Always succeeds; with no option
/// it reads nothing and gives no node.
class ParserServerOption : public IParserBase
{
public:
    const char * getName() const override { return "server option query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
