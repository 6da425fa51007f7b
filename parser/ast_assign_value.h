#pragma once

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

// column = value, where the value is an expression or the String literal "DEFAULT".
class ASTAssignValue : public IAST
{
public:
    static constexpr QueryKind KIND = T_AssignValue;

    ASTAssignValue() : IAST(KIND) { }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTAssignValue>();
        cloneChild(res->_col_name, _col_name);
        cloneChild(res->_value, _value);
        return res;
    }

    ASTPtr _col_name;
    ASTPtr _value;
};

}
