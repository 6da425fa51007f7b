#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One SELECT block with all its clauses, into an ASTSelectQuery.
class ParserSelectQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
