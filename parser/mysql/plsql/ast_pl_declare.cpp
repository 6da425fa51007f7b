/*
 * Clone methods for the DECLARE nodes that own child nodes: each starts from a member-wise copy,
 * which brings names, positions and option values across, then hands every ASTPtr field with its
 * source to cloneChild.
 */
#include "parser/mysql/plsql/ast_pl_declare.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTPLDeclareType::clone() const
{
    auto copy = std::make_shared<ASTPLDeclareType>(*this);
    cloneChild(copy->_var_type, _var_type);
    cloneChild(copy->_def_val, _def_val);
    return copy;
}

ASTPtr ASTPLDeclareHandler::clone() const
{
    auto copy = std::make_shared<ASTPLDeclareHandler>(*this);
    cloneChild(copy->_cond_val, _cond_val);
    cloneChild(copy->_cond_stmt, _cond_stmt);
    return copy;
}

ASTPtr ASTPLDeclareCursorStmt::clone() const
{
    auto copy = std::make_shared<ASTPLDeclareCursorStmt>(*this);
    cloneChild(copy->_select_stmt, _select_stmt);
    return copy;
}

}
