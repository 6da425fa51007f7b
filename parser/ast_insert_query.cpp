/*
 * Deep copy of an INSERT node: flags, names and aliases are copied by value, then each of the
 * seven sub-trees goes through cloneChild.
 */
#include "parser/ast_insert_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTInsert::clone() const
{
    auto res = std::make_shared<ASTInsert>();
    res->_insert_type = _insert_type;
    res->_is_ignore = _is_ignore;
    res->_col_names = _col_names;
    res->_partition_names = _partition_names;
    res->_alias = _alias;
    res->_col_alias = _col_alias;

    // After these calls, no sub-tree member is shared with the source.
    cloneChild(res->_with_expr, _with_expr);
    cloneChild(res->_value_list, _value_list);
    cloneChild(res->_tbl_name, _tbl_name);
    cloneChild(res->_update_list, _update_list);
    cloneChild(res->_set_stmt, _set_stmt);
    cloneChild(res->_select_stmt, _select_stmt);
    cloneChild(res->_insert_tbl_name, _insert_tbl_name);
    return res;
}

}
