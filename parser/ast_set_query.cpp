/*
 * Clones a SET node by assignment alone, since it holds no AST pointers, only a flag, setting
 * changes and name pairs.
 */
#include "parser/ast_set_query.h"

namespace vexo::sql
{

ASTPtr ASTSetQuery::clone() const
{
    auto res = std::make_shared<ASTSetQuery>();
    res->_is_standalone = _is_standalone;
    res->_changes = _changes;
    res->_default_settings = _default_settings;
    res->_query_parameters = _query_parameters;
    return res;
}

}
