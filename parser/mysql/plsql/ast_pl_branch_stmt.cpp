#include "parser/mysql/plsql/ast_pl_branch_stmt.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

namespace
{

/// Makes every condition and statement of the branches of a fresh copy a
/// deep copy, in place (the copy's vector keeps its size meanwhile).
void cloneBranches(PLBranches & branches)
{
    for (auto & branch : branches)
    {
        cloneInPlace(branch._condition);
        cloneInPlace(branch._statement);
    }
}

}

ASTPtr ASTPLIfStmt::clone() const
{
    auto copy = std::make_shared<ASTPLIfStmt>(*this);
    cloneChild(copy->_if_expr, _if_expr);
    cloneChild(copy->_then_stmt, _then_stmt);
    cloneBranches(copy->_else_ifs);
    cloneChild(copy->_else_stmt, _else_stmt);
    return copy;
}

ASTPtr ASTPLCaseStmt::clone() const
{
    auto copy = std::make_shared<ASTPLCaseStmt>(*this);
    cloneChild(copy->_case_expr, _case_expr);
    cloneBranches(copy->_when_thens);
    cloneChild(copy->_else_stmt, _else_stmt);
    return copy;
}

}
