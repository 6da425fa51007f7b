#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

// A {name:type} placeholder: the name and the type text as written.
class ASTQueryParameter : public IAST
{
public:
    static constexpr QueryKind KIND = T_QueryParameter;

    ASTQueryParameter() : IAST(KIND) { }
    ASTQueryParameter(String name, String type) : IAST(KIND), _name(std::move(name)), _type(std::move(type)) { }

    ASTPtr clone() const override { return std::make_shared<ASTQueryParameter>(_name, _type); }

    String _name;
    String _type;
};

}
