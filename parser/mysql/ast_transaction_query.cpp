/*
 * Deep-copies a START TRANSACTION node, cloning its option list only when one is set.
 */
#include "parser/mysql/ast_transaction_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTStartTransaction::clone() const
{
    auto res = std::make_shared<ASTStartTransaction>();
    res->_trans_options = cloneIfSet(_trans_options);
    return res;
}

}
