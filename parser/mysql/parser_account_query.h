#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// The account statements: GRANT, REVOKE, ALTER USER, CREATE USER, DROP
/// USER, RENAME USER, DROP ROLE, SET DEFAULT ROLE, SET PASSWORD, SET ROLE
/// and CREATE ROLE, tried in this order; the first that matches wins.
class ParserAccountQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse account query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
