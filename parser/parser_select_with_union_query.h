#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// SELECT blocks joined by UNION, EXCEPT and INTERSECT, into an ASTSelectWithUnionQuery.
class ParserSelectWithUnionQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
