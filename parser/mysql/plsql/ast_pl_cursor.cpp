/*
 * Deep-copies a GET DIAGNOSTICS node: the member-wise copy shares both item lists, so each is then
 * handed to cloneChild along with its source.
 */
#include "parser/mysql/plsql/ast_pl_cursor.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTPLGetDiagnositics::clone() const
{
    auto copy = std::make_shared<ASTPLGetDiagnositics>(*this);
    cloneChild(copy->_stmt_items, _stmt_items);
    cloneChild(copy->_cond_items, _cond_items);
    return copy;
}

}
