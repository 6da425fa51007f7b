/*
 * Deep copies of both asterisk nodes, each built fresh and filled member by member through
 * cloneIfSet.
 */
#include "parser/ast_asterisk.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

ASTPtr ASTAsterisk::clone() const
{
    auto res = std::make_shared<ASTAsterisk>();
    // Null transformers stay null in the copy.
    res->_transformers = cloneIfSet(_transformers);
    res->_expression = _expression;
    return res;
}

ASTPtr ASTQualifiedAsterisk::clone() const
{
    auto res = std::make_shared<ASTQualifiedAsterisk>();
    res->_qualifier = cloneIfSet(_qualifier);
    res->_transformers = cloneIfSet(_transformers);
    return res;
}

}
