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

    res->_with_expr = cloneIfSet(_with_expr);
    res->_value_list = cloneIfSet(_value_list);
    res->_tbl_name = cloneIfSet(_tbl_name);
    res->_update_list = cloneIfSet(_update_list);
    res->_set_stmt = cloneIfSet(_set_stmt);
    res->_select_stmt = cloneIfSet(_select_stmt);
    res->_insert_tbl_name = cloneIfSet(_insert_tbl_name);
    return res;
}

}
