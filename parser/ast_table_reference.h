#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/iast.h"

namespace vexo::sql
{

/// One MySQL table reference: a table factor, or a join of references.
class ASTTableReference : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TableReference;

    ASTPtr _table_factor; /// ASTTableFactor
    ASTPtr _joined_table; /// ASTJoinedTable

    ASTTableReference() : IAST(KIND) { }
    ~ASTTableReference() override;
    ASTPtr clone() const override;
};

/// A single table, or a bracketed list of table references.
class ASTTableFactor : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TableFactor;

    ASTPtr _references;  /// bracket form: ASTExpressionList of ASTTableReference
    ASTPtr _table_ident; /// ASTTableFactorTableIdent

    ASTTableFactor() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// A named table with its PARTITION list, alias and index hints.
class ASTTableFactorTableIdent : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TableFactorTableIdent;

    ASTPtr _tbl_name;
    std::vector<std::string> _partition_names;
    std::string _alias;
    ASTPtr _index_hint_list; /// ASTExpressionList of ASTTableFactorIndexHint

    ASTTableFactorTableIdent() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// USE / IGNORE / FORCE INDEX|KEY FOR JOIN|ORDER BY|GROUP BY index, ...
class ASTTableFactorIndexHint : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TableFactorIndexHint;

    enum HintType : uint8_t
    {
        H_Use_Index_Join = 0,
        H_Use_Index_Orderby = 1,
        H_Use_Index_Groupby = 2,
        H_Use_Key_Join = 3,
        H_Use_Key_Orderby = 4,
        H_Use_Key_Groupby = 5,
        H_Ignore_Index_Join = 6,
        H_Ignore_Index_Orderby = 7,
        H_Ignore_Index_Groupby = 8,
        H_Ignore_Key_Join = 9,
        H_Ignore_Key_Orderby = 10,
        H_Ignore_Key_Groupby = 11,
        H_Force_Index_Join = 12,
        H_Force_Index_Orderby = 13,
        H_Force_Index_Groupby = 14,
        H_Force_Key_Join = 15,
        H_Force_Key_Orderby = 16,
        H_Force_Key_Groupby = 17,
        H_Unknown = 18,
    };

    HintType _hint_type = H_Unknown;
    std::vector<std::string> _index_list;

    ASTTableFactorIndexHint() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// A join of two table references.
class ASTJoinedTable : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_JoinedTable;

    enum JoinedType : uint8_t
    {
        J_Natural_Inner = 0,
        J_Natural_Right = 1,
        J_Natural_Left = 2,
        J_Inner = 3,
        J_Cross_Inner = 4,
        J_Right = 5,
        J_Left = 6,
        J_Straight_Inner = 7,
    };

    ASTPtr _left_reference; /// ASTTableReference
    JoinedType _joined_type = J_Natural_Inner;
    ASTPtr _right_reference;    /// ASTTableReference (not NATURAL)
    ASTPtr _right_table_factor; /// ASTTableFactor (NATURAL)
    ASTPtr _on_expr;
    ASTPtr _using_list; /// ASTExpressionList of ASTIdentifier

    ASTJoinedTable() : IAST(KIND) { }
    ~ASTJoinedTable() override;
    ASTPtr clone() const override;
};

}
