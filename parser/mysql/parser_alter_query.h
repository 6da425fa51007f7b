#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.


/// The ALTER dispatcher.

/// Every ALTER statement but sequences, users and roles: tries the ALTER
/// statement rules in a fixed order; the first that matches wins.
class ParserAlterQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
