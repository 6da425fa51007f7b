#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One operand of a union: a bracketed query or a SELECT block.
class ParserUnionQueryElement : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
