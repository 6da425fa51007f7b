#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One element of a WITH list: name AS (subquery), or an expression with an optional alias.
class ParserWithElement : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
