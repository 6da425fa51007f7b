#include "parser/ast_literal.h"

namespace vexo::sql
{

ASTPtr ASTLiteral::clone() const
{
    return std::make_shared<ASTLiteral>(*this);
}

}
