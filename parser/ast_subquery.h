#pragma once

#include "parser/ast_expression_list.h"

namespace vexo::sql
{

// A bracketed query inside an expression or a FROM clause: one child, the query.
class ASTSubquery : public IAST
{
public:
    static constexpr QueryKind KIND = T_Subquery;

    ASTSubquery() : IAST(KIND) { }
    ~ASTSubquery() override { releaseSubtrees(_children); }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTSubquery>();
        res->_alias = _alias;
        cloneChildren(_children, res->_children);
        return res;
    }

    ASTPtrs _children;
    String _alias;
};

}
