#include "parser/mysql/plsql/ast_pl_branch_stmt.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

namespace
{

/// The branches with every condition and statement cloned, in their order.
PLBranches cloneBranches(const PLBranches & branches)
{
    PLBranches copy;
    copy.reserve(branches.size());
    for (const auto & branch : branches)
        copy.push_back({cloneIfSet(branch._condition), cloneIfSet(branch._statement)});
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
