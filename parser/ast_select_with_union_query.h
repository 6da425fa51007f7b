#pragma once

#include <cstdint>
#include <vector>

#include "parser/iast.h"

namespace vexo::sql
{

/// The operator between two neighbouring SELECT blocks of a union.
enum SelectUnionMode : int32_t
{
    UNION_DEFAULT = 0,
    UNION_ALL = 1,
    UNION_DISTINCT = 2,
    EXCEPT_DEFAULT = 3,
    EXCEPT_ALL = 4,
    EXCEPT_DISTINCT = 5,
    INTERSECT_DEFAULT = 6,
    INTERSECT_ALL = 7,
    INTERSECT_DISTINCT = 8,
};

using SelectUnionModes = std::vector<SelectUnionMode>;

/// A query made of SELECT blocks joined by UNION, EXCEPT and INTERSECT.
/// The parts and the operators are kept flat, in written order:
/// _list_of_modes[i] joins part i and part i + 1.
class ASTSelectWithUnionQuery : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_SelectWithUnion;

    ASTPtr _list_selects; /// ASTExpressionList of ASTSelectQuery / ASTSelectWithUnionQuery
    SelectUnionModes _list_of_modes;

    ASTSelectWithUnionQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
