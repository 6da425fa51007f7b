#include "parser/ast_asterisk.h"

namespace vexo::sql
{

ASTPtr ASTAsterisk::clone() const
{
    auto res = std::make_shared<ASTAsterisk>();
    res->_transformers = cloneOptional(_transformers);
    res->_expression = _expression;
    return res;
}

ASTPtr ASTQualifiedAsterisk::clone() const
{
    auto res = std::make_shared<ASTQualifiedAsterisk>();
    res->_qualifier = cloneOptional(_qualifier);
    res->_transformers = cloneOptional(_transformers);
    return res;
}

}
