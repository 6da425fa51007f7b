#pragma once

#include <memory>

#include "parser/iparser_base.h"
#include "parser/mysql/ast_user_auth_query.h"

/// One element of the user list of CREATE USER and ALTER USER: a user and
/// its authentication clause.

namespace vexo::sql::myparser
{

/// user IDENTIFIED method [AND method ...]
/// and, in ALTER USER only:
/// user ADD factor_method [ADD ...] | MODIFY factor_method [MODIFY ...]
///    | DROP n FACTOR [DROP n FACTOR] | DISCARD OLD PASSWORD
class ParserUserAuthQuery : public IParserBase
{
public:
    explicit ParserUserAuthQuery(bool is_create) : _is_create(is_create) { }

    const char * getName() const override { return "parse user auth query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _is_create; /// built by CREATE USER (true) or ALTER USER (false)
};

/// What follows IDENTIFIED: method [AND method ...], each appended to
/// `auth_options`; the chain is read by a loop, so its length costs no stack.
/// The descriptions it records stay in its own copy of `expected`. On
/// failure the position is not put back.
bool parserAuthOptions(IParser::Pos & pos, AuthOptions & auth_options, bool is_create, Expected expected);

/// n FACTOR IDENTIFIED ... [ADD|MODIFY n FACTOR IDENTIFIED ...]: one or more
/// ADD (is_add) or MODIFY clauses, the first keyword already read, appended
/// to the matching vector of `user_auth`. Read by a loop.
bool parserFactorAuthOption(IParser::Pos & pos, Expected & expected,
                            const std::shared_ptr<ASTUserAuthQuery> & user_auth, bool is_add);

/// n FACTOR with n 2 or 3; `num` receives n (low 32 bits) once it is read.
/// The number stays read when the function fails.
bool parserFactor(IParser::Pos & pos, Expected & expected, int & num);

}
