#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One MySQL DELETE statement, into an ASTDelete.
class ParserDeleteQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
