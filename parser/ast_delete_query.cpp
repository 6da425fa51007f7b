/*
 * Deep copy of a DELETE node: scalar fields and name lists are copied by value, then each sub-tree
 * goes through cloneChild.
 */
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

    // All five sub-tree members go through cloneChild, so the copy shares no node with the source.
    cloneChild(res->_with_expr, _with_expr);
    cloneChild(res->_tbl_name, _tbl_name);
    cloneChild(res->_order_by_stmt, _order_by_stmt);
    cloneChild(res->_table_references, _table_references);
    cloneChild(res->_where_stmt, _where_stmt);
    return res;
}

}
