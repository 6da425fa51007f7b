#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// The exact rational number after SAMPLE or OFFSET: 0.1, 1/10, 1e-3.
class ParserSampleRatio : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
