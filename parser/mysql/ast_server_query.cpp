/*
 * Deep clones for CREATE and ALTER SERVER. The names come with the member-wise copy, and the
 * options list is copied separately.
 */
#include "parser/mysql/ast_server_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTCreateServer::clone() const
{
    auto res = std::make_shared<ASTCreateServer>(*this);
    res->_options = cloneIfSet(_options);
    return res;
}

ASTPtr ASTAlterServer::clone() const
{
    auto res = std::make_shared<ASTAlterServer>(*this);
    res->_options = cloneIfSet(_options);
    return res;
}

}
