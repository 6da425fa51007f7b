#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// A list of nodes; `_separator` tells how it was written (',' unless the maker says otherwise).
class ASTExpressionList : public IAST
{
public:
    static constexpr QueryKind KIND = T_ExpressionList;

    char _separator = ',';
    ASTPtrs _children;

    explicit ASTExpressionList(char separator = ',') : IAST(KIND), _separator(separator) { }
    /// Shares the children with `other`.
    ASTExpressionList(const ASTExpressionList & other) = default;
    ~ASTExpressionList() override { releaseSubtrees(_children); }

    bool empty() const { return _children.empty(); }
    size_t size() const { return _children.size(); }

    /// A new list with a deep copy of each child, in order.
    ASTPtr clone() const override;
};

/// Deep copy of each element of `from`, in order, appended to `to`.
void cloneChildren(const ASTPtrs & from, ASTPtrs & to);

}
