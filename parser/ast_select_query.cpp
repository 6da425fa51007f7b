/*
 * Clones one SELECT block into a new node. The nine boolean modifiers are copied by assignment.
 * Each of the sixteen clause pointers, from WITH through INTERPOLATE, is passed to cloneChild with
 * the original's field as source.
 */
#include "parser/ast_select_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTSelectQuery::clone() const
{
    // The clone starts from default construction, not from a copy of this node. A field added to
    // the header but left out of this list keeps its default in the clone, so every new flag or
    // clause pointer needs its own line here.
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

    cloneChild(res->_with_expr, _with_expr);
    cloneChild(res->_select_expr, _select_expr);
    cloneChild(res->_table_expr, _table_expr);
    cloneChild(res->_prewhere_expr, _prewhere_expr);
    cloneChild(res->_where_expr, _where_expr);
    cloneChild(res->_group_expr, _group_expr);
    cloneChild(res->_having_expr, _having_expr);
    cloneChild(res->_window_expr, _window_expr);
    cloneChild(res->_order_expr, _order_expr);
    cloneChild(res->_limit_by_offset, _limit_by_offset);
    cloneChild(res->_limit_by_length, _limit_by_length);
    cloneChild(res->_limit_by_expr, _limit_by_expr);
    cloneChild(res->_limit_offset, _limit_offset);
    cloneChild(res->_limit_length, _limit_length);
    cloneChild(res->_settings, _settings);
    cloneChild(res->_interpolate_expr, _interpolate_expr);
    return res;
}

}
