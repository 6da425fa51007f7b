#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.


/// The CREATE dispatcher.

/// Every CREATE statement but sequences, users and roles: tries the CREATE
/// statement rules in a fixed order; the first that matches wins.
class ParserCreateQuery : public IParserBase
{
public:
    const char * getName() const override { return "create table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
