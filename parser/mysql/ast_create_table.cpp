/*
 * Gives CREATE TABLE a deep clone built from a member-wise copy.
 */
#include "parser/mysql/ast_create_table.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTCreateTable::clone() const
{
    // The copy still shares all six children, and reassigning each one below keeps edits to the
    // clone out of this tree.
    auto res = std::make_shared<ASTCreateTable>(*this);
    res->_like_table = cloneIfSet(_like_table);
    res->_columns_list = cloneIfSet(_columns_list);
    res->_table_options = cloneIfSet(_table_options);
    res->_partition_options = cloneIfSet(_partition_options);
    res->_as_select = cloneIfSet(_as_select);
    res->_td_tags = cloneIfSet(_td_tags);
    return res;
}

}
