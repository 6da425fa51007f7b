#pragma once

#include <string>

#include "parser/iast.h"

namespace vexo::sql
{

/// A named subquery of a WITH list: name AS (query).
class ASTWithElement : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_WithElement;

    std::string _name;
    ASTPtr _subquery; /// ASTSubquery

    ASTWithElement() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
