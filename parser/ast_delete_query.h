/*
 * Declares the DELETE node. It holds the modifier and the ORDER BY direction as one-byte enums
 * with fixed numbers, plus the target, partitions, alias, WITH, table references, WHERE and row
 * limit, and a clone that deep-copies the sub-trees.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/iast.h"

namespace vexo::sql
{

/// One MySQL DELETE statement (single-table or multi-table form).
class ASTDelete : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_Delete;

    enum DeleteType : uint8_t
    {
        D_LowPriority = 0,
        D_Normal = 1,
        D_Quick = 2,
        D_Ignore = 3,
    };

    enum OrderByType : uint8_t
    {
        O_Asc = 0,
        O_Desc = 1,
        O_Not_Relevant = 2,
    };

    DeleteType _delete_type = D_Normal;
    ASTPtr _with_expr;
    ASTPtr _tbl_name; /// ASTIdentifier, or ASTExpressionList of ASTQualifiedAsterisk
    std::vector<std::string> _partition_names;
    ASTPtr _order_by_stmt;
    // O_Not_Relevant is the default and stays in place when no direction is set.
    OrderByType _order_by_type = O_Not_Relevant;
    std::string _alias;
    ASTPtr _table_references; /// ASTExpressionList of ASTTableReference
    ASTPtr _where_stmt;
    uint32_t _limit_row_count = 0;

    ASTDelete() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
