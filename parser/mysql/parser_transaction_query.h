#pragma once

#include "parser/iparser_base.h"
#include "parser/mysql/ast_transaction_query.h"

/// SAVEPOINT, ROLLBACK TO SAVEPOINT, RELEASE SAVEPOINT, START TRANSACTION,
/// BEGIN, COMMIT and ROLLBACK.

namespace vexo::sql::myparser
{

/// The transaction statements: the first of its members that matches.
class ParserTransactionQuery : public IParserBase
{
public:
    const char * getName() const override { return "transaction query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// SAVEPOINT name
class ParserSavepointQuery : public IParserBase
{
public:
    const char * getName() const override { return "savepoint query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ROLLBACK [WORK] TO [SAVEPOINT] name
class ParserRollbackSavepointQuery : public IParserBase
{
public:
    const char * getName() const override { return "rollback savepoint query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// RELEASE SAVEPOINT name
class ParserReleaseSavepointQuery : public IParserBase
{
public:
    const char * getName() const override { return "release savepoint query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// START TRANSACTION [characteristic [, characteristic ...]]
class ParserStartTransactionQuery : public IParserBase
{
public:
    const char * getName() const override { return "start transaction query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// BEGIN [WORK]
class ParserBeginTransactionQuery : public IParserBase
{
public:
    const char * getName() const override { return "begin transaction query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// COMMIT [WORK] [AND [NO] CHAIN] [[NO] RELEASE]
class ParserCommitTransactionQuery : public IParserBase
{
public:
    const char * getName() const override { return "commit transaction query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ROLLBACK [WORK] [AND [NO] CHAIN] [[NO] RELEASE]
class ParserRollbackTransactionQuery : public IParserBase
{
public:
    const char * getName() const override { return "rollback transaction query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// WITH CONSISTENT SNAPSHOT | READ WRITE | READ ONLY, repeated, as an option list.
class ParserTransactionOption : public IParserBase
{
public:
    const char * getName() const override { return "transaction options declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// Reads the optional COMMIT and ROLLBACK options into `option`; never fails.
void parserTransactionOption(IParser::Pos & pos, TransactionOption & option, Expected & expected);

}
