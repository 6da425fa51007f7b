/*
 * Deep-copies the ALTER TABLE node types. The copy constructor copies the scalar fields, strings
 * and name vectors, but the copied ASTPtr members still point at the original's children. Each
 * ASTPtr member must therefore go through cloneInPlace, or changing a clone's subtree would change
 * the original's too.
 */
#include "parser/mysql/ast_alter_table.h"

namespace vexo::sql::myparser
{

/// Each clone copies the node, then replaces every child by its deep copy.

ASTPtr ASTAlterTable::clone() const
{
    auto res = std::make_shared<ASTAlterTable>(*this);
    cloneInPlace(res->_tbl_name);
    cloneInPlace(res->_alter_options);
    cloneInPlace(res->_partition_options);
    return res;
}

ASTPtr ASTAlterOption::clone() const
{
    auto res = std::make_shared<ASTAlterOption>(*this);
    cloneInPlace(res->_option);
    cloneInPlace(res->_table_option);
    cloneInPlace(res->_tbl_name);
    return res;
}

ASTPtr ASTAlterColumnOption::clone() const
{
    auto res = std::make_shared<ASTAlterColumnOption>(*this);
    cloneInPlace(res->_column_option);
    cloneInPlace(res->_expr);
    cloneInPlace(res->_default_literal);
    return res;
}

ASTPtr ASTAlterCheckOption::clone() const
{
    auto res = std::make_shared<ASTAlterCheckOption>(*this);
    cloneInPlace(res->_check_expr);
    return res;
}

ASTPtr ASTAlterConstraintOption::clone() const
{
    // Holds no child nodes, only a mode, a symbol string and a flag, so the plain copy is already
    // independent.
    return std::make_shared<ASTAlterConstraintOption>(*this);
}

ASTPtr ASTAlterKeyOption::clone() const
{
    auto res = std::make_shared<ASTAlterKeyOption>(*this);
    cloneInPlace(res->_key_parts);
    cloneInPlace(res->_index_option);
    cloneInPlace(res->_reference_tbl);
    return res;
}

ASTPtr ASTAlterPartitionOption::clone() const
{
    auto res = std::make_shared<ASTAlterPartitionOption>(*this);
    cloneInPlace(res->_options);
    cloneInPlace(res->_tbl_name);
    return res;
}

}
