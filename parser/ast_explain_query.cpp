/*
 * Deep copy of an EXPLAIN head: the kind passes through the constructor and each optional sub-tree
 * through cloneChild.
 */
#include "parser/ast_explain_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTExplainQuery::clone() const
{
    auto res = std::make_shared<ASTExplainQuery>(_ep_kind);
    cloneChild(res->_query, _query);
    cloneChild(res->_ast_settings, _ast_settings);
    cloneChild(res->_table_function, _table_function);
    cloneChild(res->_table_override, _table_override);
    return res;
}

}
