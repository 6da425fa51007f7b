#include "parser/ast_tables_in_select_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTTablesInSelectQuery::clone() const
{
    auto res = std::make_shared<ASTTablesInSelectQuery>();
    for (const auto & child : _children)
        res->_children.push_back(cloneIfSet(child));
    return res;
}

ASTPtr ASTTablesInSelectQueryElement::clone() const
{
    auto res = std::make_shared<ASTTablesInSelectQueryElement>();
    res->_table_join = cloneIfSet(_table_join);
    res->_table_expression = cloneIfSet(_table_expression);
    res->_array_join = cloneIfSet(_array_join);
    return res;
}

ASTPtr ASTTableExpression::clone() const
{
    auto res = std::make_shared<ASTTableExpression>();
    res->_database_and_table_name = cloneIfSet(_database_and_table_name);
    res->_table_function = cloneIfSet(_table_function);
    res->_subquery = cloneIfSet(_subquery);
    res->_final = _final;
    res->_sample_size = cloneIfSet(_sample_size);
    res->_sample_offset = cloneIfSet(_sample_offset);
    return res;
}

ASTPtr ASTTableJoin::clone() const
{
    auto res = std::make_shared<ASTTableJoin>();
    res->_locality = _locality;
    res->_strictness = _strictness;
    res->_kind = _kind;
    res->_using_expression_list = cloneIfSet(_using_expression_list);
    res->_on_expression = cloneIfSet(_on_expression);
    return res;
}

ASTPtr ASTArrayJoin::clone() const
{
    auto res = std::make_shared<ASTArrayJoin>();
    res->_kind = _kind;
    res->_expression_list = cloneIfSet(_expression_list);
    return res;
}

}
