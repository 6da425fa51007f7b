#include "parser/ast_explain_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTExplainQuery::clone() const
{
    auto res = std::make_shared<ASTExplainQuery>(_ep_kind);
    res->_query = cloneIfSet(_query);
    res->_ast_settings = cloneIfSet(_ast_settings);
    res->_table_function = cloneIfSet(_table_function);
    res->_table_override = cloneIfSet(_table_override);
    return res;
}

}
