#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

// A node that carries nothing but an alias.
class ASTWithAlias : public IAST
{
public:
    static constexpr QueryKind KIND = T_WithAlias;

    ASTWithAlias() : IAST(KIND) { }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTWithAlias>();
        res->_alias = _alias;
        return res;
    }

    String _alias;
};

}
