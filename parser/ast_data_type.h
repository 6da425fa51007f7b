#pragma once

#include "common/sql_types.h"
#include "parser/iast.h"

namespace vexo::sql
{

// A column type: the type with its details, and the type word as written.
class ASTDataType : public IAST
{
public:
    static constexpr QueryKind KIND = T_DataType;

    ASTDataType() : IAST(KIND) { }

    /// The copy shares the type details, which nobody changes after the parse.
    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTDataType>();
        res->_field_type = _field_type;
        res->_type_name = _type_name;
        return res;
    }

    LogicalType _field_type;
    String _type_name;
};

}
