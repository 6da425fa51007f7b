#pragma once

#include <vector>

#include "parser/iast.h"

/// Nodes of IF and CASE statements and of ITERATE and LEAVE.

namespace vexo::sql::myparser
{

/// One ELSEIF or WHEN branch: its condition (for a simple CASE, the value
/// compared with the operand) and its statement.
struct PLBranch
{
    ASTPtr _condition;
    ASTPtr _statement;
};

/// The branches in source order, which is the order they are tested in.
using PLBranches = std::vector<PLBranch>;

/// IF expr THEN stmt [ELSEIF expr THEN stmt ...] [ELSE stmt] END IF
class ASTPLIfStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLIfStmt;

    ASTPtr _if_expr;
    ASTPtr _then_stmt;
    PLBranches _else_ifs;
    ASTPtr _else_stmt;

    ASTPLIfStmt() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CASE [expr] WHEN expr THEN stmt ... [ELSE stmt] END CASE
class ASTPLCaseStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLCaseStmt;

    ASTPtr _case_expr; /// empty for a searched CASE
    PLBranches _when_thens;
    ASTPtr _else_stmt;

    ASTPLCaseStmt() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ITERATE label
class ASTPLIterateStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLIterateStmt;

    String _label;

    ASTPLIterateStmt() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTPLIterateStmt>(*this); }
};

/// LEAVE label
class ASTPLLeaveStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLLeaveStmt;

    String _label;

    ASTPLLeaveStmt() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTPLLeaveStmt>(*this); }
};

}
