#include "parser/ast_select_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTSelectQuery::clone() const
{
    auto res = std::make_shared<ASTSelectQuery>();
    res->_distinct = _distinct;
    res->_group_by_all = _group_by_all;
    res->_group_by_with_totals = _group_by_with_totals;
    res->_group_by_with_rollup = _group_by_with_rollup;
    res->_group_by_with_cube = _group_by_with_cube;
    res->_group_by_with_constant_keys = _group_by_with_constant_keys;
    res->_group_by_with_grouping_sets = _group_by_with_grouping_sets;
    res->_order_by_all = _order_by_all;
    res->_limit_with_ties = _limit_with_ties;

    res->_with_expr = cloneIfSet(_with_expr);
    res->_select_expr = cloneIfSet(_select_expr);
    res->_table_expr = cloneIfSet(_table_expr);
    res->_prewhere_expr = cloneIfSet(_prewhere_expr);
    res->_where_expr = cloneIfSet(_where_expr);
    res->_group_expr = cloneIfSet(_group_expr);
    res->_having_expr = cloneIfSet(_having_expr);
    res->_window_expr = cloneIfSet(_window_expr);
    res->_order_expr = cloneIfSet(_order_expr);
    res->_limit_by_offset = cloneIfSet(_limit_by_offset);
    res->_limit_by_length = cloneIfSet(_limit_by_length);
    res->_limit_by_expr = cloneIfSet(_limit_by_expr);
    res->_limit_offset = cloneIfSet(_limit_offset);
    res->_limit_length = cloneIfSet(_limit_length);
    res->_settings = cloneIfSet(_settings);
    res->_interpolate_expr = cloneIfSet(_interpolate_expr);
    return res;
}

}
