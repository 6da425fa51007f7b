#include "parser/ast_delete_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTDelete::clone() const
{
    auto res = std::make_shared<ASTDelete>();
    res->_delete_type = _delete_type;
    res->_partition_names = _partition_names;
    res->_order_by_type = _order_by_type;
    res->_alias = _alias;
    res->_limit_row_count = _limit_row_count;

    res->_with_expr = cloneIfSet(_with_expr);
    res->_tbl_name = cloneIfSet(_tbl_name);
    res->_order_by_stmt = cloneIfSet(_order_by_stmt);
    res->_table_references = cloneIfSet(_table_references);
    res->_where_stmt = cloneIfSet(_where_stmt);
    return res;
}

}
