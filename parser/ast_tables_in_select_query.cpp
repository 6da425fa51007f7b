/*
 * Clones the FROM-clause nodes. Each clone default-constructs a new node, copies enum and boolean
 * fields by assignment and passes every AST pointer to cloneChild. The FROM list itself goes
 * through cloneChildren on its _children vector.
 */
#include "parser/ast_tables_in_select_query.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_expression_list.h"

namespace vexo::sql
{

ASTPtr ASTTablesInSelectQuery::clone() const
{
    auto res = std::make_shared<ASTTablesInSelectQuery>();
    // cloneChildren takes the source first and the destination second, the reverse of cloneChild's
    // argument order.
    cloneChildren(_children, res->_children);
    return res;
}

ASTPtr ASTTablesInSelectQueryElement::clone() const
{
    auto res = std::make_shared<ASTTablesInSelectQueryElement>();
    // An element sets only some of its three pointers: no _table_join for the first table, only
    // _array_join for ARRAY JOIN. All three are passed to cloneChild regardless.
    cloneChild(res->_table_join, _table_join);
    cloneChild(res->_table_expression, _table_expression);
    cloneChild(res->_array_join, _array_join);
    return res;
}

ASTPtr ASTTableExpression::clone() const
{
    auto res = std::make_shared<ASTTableExpression>();
    cloneChild(res->_database_and_table_name, _database_and_table_name);
    cloneChild(res->_table_function, _table_function);
    cloneChild(res->_subquery, _subquery);
    res->_final = _final;
    cloneChild(res->_sample_size, _sample_size);
    cloneChild(res->_sample_offset, _sample_offset);
    return res;
}

ASTPtr ASTTableJoin::clone() const
{
    auto res = std::make_shared<ASTTableJoin>();
    res->_locality = _locality;
    res->_strictness = _strictness;
    res->_kind = _kind;
    cloneChild(res->_using_expression_list, _using_expression_list);
    cloneChild(res->_on_expression, _on_expression);
    return res;
}

ASTPtr ASTArrayJoin::clone() const
{
    auto res = std::make_shared<ASTArrayJoin>();
    res->_kind = _kind;
    cloneChild(res->_expression_list, _expression_list);
    return res;
}

}
