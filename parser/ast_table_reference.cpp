/*
 * Implements clone and teardown for the MySQL table-reference nodes. A join chain alternates the
 * two kinds: ASTTableReference holds an ASTJoinedTable, whose left and right references are
 * ASTTableReference again. So the two destructors move each pointer field out into releaseSubtree.
 * Each clone default-constructs a node and fills it field by field.
 */
#include "parser/ast_table_reference.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

/// A chain of joins nests one reference per join: free it by a loop.
ASTTableReference::~ASTTableReference()
{
    // Both pointer fields of the reference go to releaseSubtree, the factor first, then the join.
    releaseSubtree(std::move(_table_factor));
    releaseSubtree(std::move(_joined_table));
}

ASTPtr ASTTableReference::clone() const
{
    auto res = std::make_shared<ASTTableReference>();
    cloneChild(res->_table_factor, _table_factor);
    cloneChild(res->_joined_table, _joined_table);
    return res;
}

ASTPtr ASTTableFactor::clone() const
{
    auto res = std::make_shared<ASTTableFactor>();
    cloneChild(res->_references, _references);
    cloneChild(res->_table_ident, _table_ident);
    return res;
}

ASTPtr ASTTableFactorTableIdent::clone() const
{
    // Partition names, alias and index names are plain strings and string vectors copied by
    // assignment; only AST pointers are passed to cloneChild.
    auto res = std::make_shared<ASTTableFactorTableIdent>();
    cloneChild(res->_tbl_name, _tbl_name);
    res->_partition_names = _partition_names;
    res->_alias = _alias;
    cloneChild(res->_index_hint_list, _index_hint_list);
    return res;
}

ASTPtr ASTTableFactorIndexHint::clone() const
{
    auto res = std::make_shared<ASTTableFactorIndexHint>();
    res->_hint_type = _hint_type;
    res->_index_list = _index_list;
    return res;
}

ASTJoinedTable::~ASTJoinedTable()
{
    // All five pointer fields of the join go to releaseSubtree; _joined_type is a plain enum and
    // is left to the default destructor.
    releaseSubtree(std::move(_left_reference));
    releaseSubtree(std::move(_right_reference));
    releaseSubtree(std::move(_right_table_factor));
    releaseSubtree(std::move(_on_expr));
    releaseSubtree(std::move(_using_list));
}

ASTPtr ASTJoinedTable::clone() const
{
    // The left and right references are both cloned. The right side is held either as a reference
    // (not NATURAL) or as a table factor (NATURAL), and both fields are passed to cloneChild.
    auto res = std::make_shared<ASTJoinedTable>();
    cloneChild(res->_left_reference, _left_reference);
    res->_joined_type = _joined_type;
    cloneChild(res->_right_reference, _right_reference);
    cloneChild(res->_right_table_factor, _right_table_factor);
    cloneChild(res->_on_expr, _on_expr);
    cloneChild(res->_using_list, _using_list);
    return res;
}

}
