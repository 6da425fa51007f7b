/*
 * Declares the MySQL UPDATE node. Priority, IGNORE, ordering direction and row count are scalars.
 * WITH, table references, ORDER BY, SET and WHERE are AST pointers.
 */
#pragma once

#include <cstdint>

#include "parser/iast.h"

namespace vexo::sql
{

/// One MySQL UPDATE statement (single- or multi-table).
class ASTUpdate : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_Update;

    enum UpdateType : uint8_t
    {
        U_LowPriority = 0,
        U_Normal = 1,
    };

    enum OrderByType : uint8_t
    {
        O_Asc = 0,
        O_Desc = 1,
        O_Not_Relevant = 2,
    };

    // Defaults are U_Normal priority and O_Not_Relevant ordering, with a row count of 0.
    UpdateType _update_type = U_Normal;
    bool _is_ignore = false;
    ASTPtr _with_expr;
    ASTPtr _tbl_references; /// ASTExpressionList of ASTTableReference
    ASTPtr _order_by_stmt;
    OrderByType _order_by_type = O_Not_Relevant;
    ASTPtr _set_stmt; /// ASTExpressionList of ASTAssignValue
    ASTPtr _where_stmt;
    uint32_t _limit_row_count = 0;

    ASTUpdate() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
