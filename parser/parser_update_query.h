#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One MySQL UPDATE statement, into an ASTUpdate.
class ParserUpdateQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
