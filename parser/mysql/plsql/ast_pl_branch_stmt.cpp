#include "parser/mysql/plsql/ast_pl_branch_stmt.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

namespace
{

/// A new map of (clone of key, clone of value) pairs.
PLBranchMap cloneBranches(const PLBranchMap & branches)
{
    PLBranchMap copy;
    copy.reserve(branches.size());
    for (const auto & [condition, statement] : branches)
        copy.emplace(cloneIfSet(condition), cloneIfSet(statement));
    return copy;
}

}

ASTPtr ASTPLIfStmt::clone() const
{
    auto copy = std::make_shared<ASTPLIfStmt>(*this);
    cloneChild(copy->_if_expr, _if_expr);
    cloneChild(copy->_then_stmt, _then_stmt);
    copy->_else_ifs = cloneBranches(_else_ifs);
    cloneChild(copy->_else_stmt, _else_stmt);
    return copy;
}

ASTPtr ASTPLCaseStmt::clone() const
{
    auto copy = std::make_shared<ASTPLCaseStmt>(*this);
    cloneChild(copy->_case_expr, _case_expr);
    copy->_when_thens = cloneBranches(_when_thens);
    cloneChild(copy->_else_stmt, _else_stmt);
    return copy;
}

}
