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

    res->_with_expr = cloneIfSet(_with_expr);
    res->_tbl_references = cloneIfSet(_tbl_references);
    res->_order_by_stmt = cloneIfSet(_order_by_stmt);
    res->_set_stmt = cloneIfSet(_set_stmt);
    res->_where_stmt = cloneIfSet(_where_stmt);
    return res;
}

}
