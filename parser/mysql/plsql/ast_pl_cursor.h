#pragma once

#include <cstdint>

#include "parser/iast.h"

/// Nodes of the cursor statements OPEN and CLOSE and of GET DIAGNOSTICS.

namespace vexo::sql::myparser
{

/// OPEN cursor | CLOSE cursor: the two differ only in their kind.
template <QueryKind Kind>
class ASTPLCursorStmt : public IAST
{
public:
    static constexpr QueryKind KIND = Kind;

    String _cursor_name;

    ASTPLCursorStmt() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTPLCursorStmt>(*this); }
};

using ASTPLOpenCursorStmt = ASTPLCursorStmt<T_PLOpenCursorStmt>;
using ASTPLCloseCursorStmt = ASTPLCursorStmt<T_PLCloseCursorStmt>;

/// Which diagnostics area GET DIAGNOSTICS reads.
enum DiagnositicType : uint8_t
{
    D_Current = 0,
    D_Stacked = 1,
    D_None = 2,
};

/// GET [CURRENT] [STACKED] DIAGNOSTICS {item, ... | CONDITION n item, ...}
/// Exactly one of the two item lists is set.
class ASTPLGetDiagnositics : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLGetDiagnositics;

    DiagnositicType _diag_type = D_None;
    ASTPtr _stmt_items; /// ASTExpressionList of ASTPLGetDiagnositicsInfoItem
    UInt32 _cond_number = 0;
    ASTPtr _cond_items; /// ASTExpressionList of ASTPLGetDiagnositicsInfoItem

    ASTPLGetDiagnositics() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// target [item_name]: one statement or condition information item.
class ASTPLGetDiagnositicsInfoItem : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLGetDiagnositicsInfoItem;

    enum ItemNameType : uint8_t
    {
        I_Number = 0,
        I_RowCount = 1,
        I_ClassOrigin = 2,
        I_SubclassOrigin = 3,
        I_ReturnedSqlstate = 4,
        I_MessageText = 5,
        I_MysqlErrno = 6,
        I_ConstraintCatalog = 7,
        I_ConstraintSchema = 8,
        I_ConstraintName = 9,
        I_CatalogName = 10,
        I_SchemaName = 11,
        I_TableName = 12,
        I_ColumnName = 13,
        I_CursorName = 14,
        I_Unknown = 15, /// no item keyword followed the target
    };

    String _target;
    ItemNameType _item_name = I_Unknown;

    ASTPLGetDiagnositicsInfoItem() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTPLGetDiagnositicsInfoItem>(*this); }
};

}
