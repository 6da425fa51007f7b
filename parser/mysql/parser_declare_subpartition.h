#pragma once

#include "parser/iparser_base.h"

/// One subpartition definition inside a partition definition.

namespace vexo::sql::myparser
{

class ASTDeclareSubPartition : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareSubPartition;

    ASTPtr _options; /// ASTDeclareOptions of the subpartition options
    String _logical_name;

    ASTDeclareSubPartition() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// SUBPARTITION name [options]
class ParserDeclareSubPartition : public IParserBase
{
public:
    const char * getName() const override { return "subpartition declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
