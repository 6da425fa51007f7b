/*
 * Declares the node for one SELECT block. Its modifiers are nine booleans for DISTINCT, the GROUP
 * BY variants, ORDER BY ALL and WITH TIES. Its clauses are sixteen AST pointers in written clause
 * order, from WITH to INTERPOLATE.
 */
#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// One SELECT block: everything between two union operators.
/// Every clause pointer is empty when its clause is absent.
class ASTSelectQuery : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_Select;

    // Every flag defaults to false, so a default-constructed node is a SELECT with no modifiers
    // set.
    bool _distinct = false;
    bool _group_by_all = false;
    bool _group_by_with_totals = false;
    bool _group_by_with_rollup = false;
    bool _group_by_with_cube = false;
    bool _group_by_with_constant_keys = false;
    bool _group_by_with_grouping_sets = false;
    bool _order_by_all = false;
    bool _limit_with_ties = false;

    ASTPtr _with_expr;
    ASTPtr _select_expr;
    ASTPtr _table_expr;
    ASTPtr _prewhere_expr;
    ASTPtr _where_expr;
    ASTPtr _group_expr;
    ASTPtr _having_expr;
    ASTPtr _window_expr;
    ASTPtr _order_expr;
    ASTPtr _limit_by_offset;
    ASTPtr _limit_by_length;
    ASTPtr _limit_by_expr;
    ASTPtr _limit_offset;
    ASTPtr _limit_length;
    ASTPtr _settings;
    ASTPtr _interpolate_expr;

    ASTSelectQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
