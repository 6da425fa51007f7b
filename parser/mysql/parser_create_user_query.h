#pragma once

#include <memory>

#include "parser/iparser_base.h"
#include "parser/mysql/ast_create_user_query.h"

/// CREATE USER and ALTER USER, and the clauses only they have.

namespace vexo::sql::myparser
{

/// SSL | X509 | CIPHER 'c' | ISSUER 'i' | SUBJECT 's' | AND, into an ASTTlsOption.
class ParserTlsOption : public IParserBase
{
public:
    const char * getName() const override { return "parse tls option query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// One password or account-lock option (PASSWORD EXPIRE ..., PASSWORD HISTORY n,
/// FAILED_LOGIN_ATTEMPTS n, ACCOUNT LOCK ...), into an ASTPwdLockOption.
class ParserPwdLockOption : public IParserBase
{
public:
    const char * getName() const override { return "parse password or lock option query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CREATE USER [IF NOT EXISTS] user_auth [, user_auth ...] [DEFAULT ROLE roles]
///     [REQUIRE ...] [WITH limits] [password and lock options] [COMMENT 'c'] [ATTRIBUTE 'a']
class ParserCreateUserQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse create user query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER USER [IF EXISTS] USER() ...
/// ALTER USER [IF EXISTS] [user DEFAULT ROLE ... | user registration] user_auth [, ...]
///     [REQUIRE ...] [WITH limits] [password and lock options] [COMMENT 'c'] [ATTRIBUTE 'a']
class ParserAlterUserQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse alter user query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// n FACTOR (INITIATE REGISTRATION | FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 's' | UNREGISTER)
/// into `alter_user`. Puts the position back only when the factor itself fails.
bool parseRegistrationOption(IParser::Pos & pos, Expected & expected,
                             const std::shared_ptr<ASTAlterUserQuery> & alter_user);

}
