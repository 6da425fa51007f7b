#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/iast.h"

namespace vexo::sql
{

/// One MySQL INSERT statement.
class ASTInsert : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_Insert;

    enum InsertType : uint8_t
    {
        I_LowPriority = 0,
        I_Delayed = 1,
        I_HighPriority = 2,
        I_Normal = 3,
    };

    InsertType _insert_type = I_Normal;
    ASTPtr _with_expr;
    bool _is_ignore = false;
    std::vector<std::string> _col_names;
    std::vector<std::string> _partition_names;
    ASTPtr _value_list;  /// ASTExpressionList of rows, each an ASTExpressionList
    ASTPtr _tbl_name;    /// ASTIdentifier
    ASTPtr _update_list; /// ON DUPLICATE KEY UPDATE: ASTExpressionList of ASTAssignValue
    ASTPtr _set_stmt;    /// SET: ASTExpressionList of ASTAssignValue
    ASTPtr _select_stmt; /// ASTSelectWithUnionQuery
    std::string _alias;
    std::vector<std::string> _col_alias;
    ASTPtr _insert_tbl_name; /// TABLE form: ASTIdentifier

    ASTInsert() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
