#include "parser/ast_table_reference.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTTableReference::clone() const
{
    auto res = std::make_shared<ASTTableReference>();
    res->_table_factor = cloneIfSet(_table_factor);
    res->_joined_table = cloneIfSet(_joined_table);
    return res;
}

ASTPtr ASTTableFactor::clone() const
{
    auto res = std::make_shared<ASTTableFactor>();
    res->_references = cloneIfSet(_references);
    res->_table_ident = cloneIfSet(_table_ident);
    return res;
}

ASTPtr ASTTableFactorTableIdent::clone() const
{
    auto res = std::make_shared<ASTTableFactorTableIdent>();
    res->_tbl_name = cloneIfSet(_tbl_name);
    res->_partition_names = _partition_names;
    res->_alias = _alias;
    res->_index_hint_list = cloneIfSet(_index_hint_list);
    return res;
}

ASTPtr ASTTableFactorIndexHint::clone() const
{
    auto res = std::make_shared<ASTTableFactorIndexHint>();
    res->_hint_type = _hint_type;
    res->_index_list = _index_list;
    return res;
}

ASTPtr ASTJoinedTable::clone() const
{
    auto res = std::make_shared<ASTJoinedTable>();
    res->_left_reference = cloneIfSet(_left_reference);
    res->_joined_type = _joined_type;
    res->_right_reference = cloneIfSet(_right_reference);
    res->_right_table_factor = cloneIfSet(_right_table_factor);
    res->_on_expr = cloneIfSet(_on_expr);
    res->_using_list = cloneIfSet(_using_list);
    return res;
}

}
