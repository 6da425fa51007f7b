/*
 * Deep clones for LOCK TABLES and its per-table entries.
 */
#include "parser/mysql/ast_lock_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTLockTable::clone() const
{
    // The node is default-constructed rather than copied, since _lt_options is the only field the
    // class declares.
    auto res = std::make_shared<ASTLockTable>();
    res->_lt_options = cloneIfSet(_lt_options);
    return res;
}

ASTPtr ASTLTOption::clone() const
{
    auto res = std::make_shared<ASTLTOption>(*this);
    res->_tbl_name = cloneIfSet(_tbl_name);
    return res;
}

}
