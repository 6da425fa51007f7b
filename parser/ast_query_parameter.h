#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

// A {name:type} placeholder: the name and the type text as written.
class ASTQueryParameter : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_QueryParameter;

    ASTQueryParameter() { _kind = KIND; }
    ASTQueryParameter(String name, String type) : _name(std::move(name)), _type(std::move(type)) { _kind = KIND; }

    ASTPtr clone() const override { return std::make_shared<ASTQueryParameter>(_name, _type); }

    String _name;
    String _type;
};

}
