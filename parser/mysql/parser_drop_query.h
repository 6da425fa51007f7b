#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.


/// The DROP dispatcher.

/// Every DROP statement but sequences, users and roles: tries the DROP
/// statement rules in a fixed order; the first that matches wins.
class ParserDropQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
