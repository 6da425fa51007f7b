#pragma once

#include "parser/ast_data_type.h"
#include "parser/iparser_base.h"

namespace vexo::sql
{

// One MySQL column type: the type word with its length list, numeric
// options, character set and collation, or value list.
class ParserDataType : public IParserBase
{
public:
    const char * getName() const override { return "data type"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
