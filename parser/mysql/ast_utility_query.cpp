/*
 * Copies a FLUSH node member-wise, then clones its option list and TABLES child where set.
 */
#include "parser/mysql/ast_utility_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTFlushQuery::clone() const
{
    auto res = std::make_shared<ASTFlushQuery>(*this);
    res->_flush_option = cloneIfSet(_flush_option);
    res->_tables_option = cloneIfSet(_tables_option);
    return res;
}

}
