#pragma once

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

// One ORDER BY item with its direction, NULLS order, collation and WITH FILL range.
class ASTOrderByElement : public IAST
{
public:
    static constexpr QueryKind KIND = T_OrderByElement;

    ASTOrderByElement() : IAST(KIND) { }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTOrderByElement>(*this);
        cloneChild(res->_expr_elem, _expr_elem);
        cloneChild(res->_collation, _collation);
        cloneChild(res->_fill_from, _fill_from);
        cloneChild(res->_fill_to, _fill_to);
        cloneChild(res->_fill_step, _fill_step);
        return res;
    }

    int _direction = 1; /// 1 ascending, -1 descending
    int _nulls_direction = 1;
    bool _nulls_direction_was_explicitly_specified = false;
    ASTPtr _expr_elem;
    ASTPtr _collation;
    bool _with_fill = false;
    ASTPtr _fill_from;
    ASTPtr _fill_to;
    ASTPtr _fill_step;
};

// One INTERPOLATE item: the column and the expression that fills it.
class ASTInterpolateElement : public IAST
{
public:
    static constexpr QueryKind KIND = T_InterpolateElement;

    ASTInterpolateElement() : IAST(KIND) { }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTInterpolateElement>();
        res->_column = _column;
        cloneChild(res->_expr, _expr);
        return res;
    }

    String _column;
    ASTPtr _expr;
};

}
