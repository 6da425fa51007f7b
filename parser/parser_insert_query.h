#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One MySQL INSERT statement, into an ASTInsert.
class ParserInsertQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// One row of a VALUES clause: [ROW] ( value, ... ).
class ParserInsertValueList : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
