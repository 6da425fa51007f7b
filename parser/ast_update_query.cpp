/*
 * Clones an UPDATE node. The four scalar fields (priority, IGNORE, ordering direction, row count)
 * are copied by assignment, and the five clause pointers go through cloneChild.
 */
#include "parser/ast_update_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTUpdate::clone() const
{
    auto res = std::make_shared<ASTUpdate>();
    res->_update_type = _update_type;
    res->_is_ignore = _is_ignore;
    res->_order_by_type = _order_by_type;
    res->_limit_row_count = _limit_row_count;

    cloneChild(res->_with_expr, _with_expr);
    cloneChild(res->_tbl_references, _tbl_references);
    cloneChild(res->_order_by_stmt, _order_by_stmt);
    cloneChild(res->_set_stmt, _set_stmt);
    cloneChild(res->_where_stmt, _where_stmt);
    return res;
}

}
