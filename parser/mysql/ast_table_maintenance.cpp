/*
 * Clones the table-maintenance statements through one helper that copies a node and its table
 * list. ANALYZE and CHECK then also copy their second subtree.
 */
#include "parser/mysql/ast_table_maintenance.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

namespace
{

/// A member-wise copy of `node` whose table list is a deep copy.
template <typename Node>
std::shared_ptr<Node> copyWithTables(const Node & node)
{
    // Any node type with a _tbl_names member fits, and the copy keeps enum kinds and counts such
    // as _buckets.
    auto res = std::make_shared<Node>(node);
    res->_tbl_names = cloneIfSet(node._tbl_names);
    return res;
}

}

ASTPtr ASTAnalyzeTable::clone() const
{
    auto res = copyWithTables(*this);
    res->_col_names = cloneIfSet(_col_names);
    return res;
}

ASTPtr ASTCheckTable::clone() const
{
    auto res = copyWithTables(*this);
    res->_options = cloneIfSet(_options);
    return res;
}

ASTPtr ASTChecksumTable::clone() const
{
    return copyWithTables(*this);
}

ASTPtr ASTOptimizeTable::clone() const
{
    return copyWithTables(*this);
}

ASTPtr ASTRepairTable::clone() const
{
    return copyWithTables(*this);
}

}
