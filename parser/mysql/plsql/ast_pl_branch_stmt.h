#pragma once

#include <unordered_map>

#include "parser/iast.h"

/// Nodes of IF and CASE statements and of ITERATE and LEAVE.

namespace vexo::sql::myparser
{

/// Branches keyed by their condition node; keys compare by node identity,
/// so the map keeps no source order.
using PLBranchMap = std::unordered_map<ASTPtr, ASTPtr>;

/// IF expr THEN stmt [ELSEIF expr THEN stmt ...] [ELSE stmt] END IF
class ASTPLIfStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLIfStmt;

    ASTPtr _if_expr;
    ASTPtr _then_stmt;
    PLBranchMap _else_ifs;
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
    PLBranchMap _when_thens;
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
