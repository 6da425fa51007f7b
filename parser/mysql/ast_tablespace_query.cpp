/*
 * Deep clones for the tablespace and logfile group nodes that hold option subtrees. A member-wise
 * copy brings the names, flags and sizes, then each option group is copied.
 */
#include "parser/mysql/ast_tablespace_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTCreateTablespace::clone() const
{
    auto res = std::make_shared<ASTCreateTablespace>(*this);
    // _innodb_extra and _ndb_extra are copied independently, since a statement may fill either or
    // both.
    res->_innodb_extra = cloneIfSet(_innodb_extra);
    res->_ndb_extra = cloneIfSet(_ndb_extra);
    return res;
}

ASTPtr ASTAlterTablespace::clone() const
{
    auto res = std::make_shared<ASTAlterTablespace>(*this);
    res->_innodb_extra = cloneIfSet(_innodb_extra);
    res->_ndb_extra = cloneIfSet(_ndb_extra);
    return res;
}

ASTPtr ASTCreateLogfileGroup::clone() const
{
    auto res = std::make_shared<ASTCreateLogfileGroup>(*this);
    res->_extra_option = cloneIfSet(_extra_option);
    return res;
}

}
