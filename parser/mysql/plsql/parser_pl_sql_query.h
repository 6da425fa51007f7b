#pragma once

#include "parser/iparser_base.h"

/// The entry of the stored-program grammar: BEGIN, LOOP, REPEAT and WHILE
/// blocks with optional labels, and RETURN.

namespace vexo::sql::myparser
{

/// Mixin of every stored-program parser that ends a statement: the token that
/// closes a statement, chosen by whoever builds the outermost parser and
/// handed on to every parser built under it.
class PlSqlSepToken
{
public:
    explicit PlSqlSepToken(TokenType separator_token) : _separator_token(separator_token) { }

protected:
    const TokenType _separator_token;
};

/// Base of the stored-program parsers that end a statement.
class PlSqlStatementParser
    : public IParserBase
    , protected PlSqlSepToken
{
public:
    explicit PlSqlStatementParser(TokenType separator_token) : PlSqlSepToken(separator_token) { }
};

/// begin_block | loop_block | repeat_block | while_block | return_stmt
class ParserPlSqlQuery : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "pl sql query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [label:] BEGIN body END [label] separator
class ParserBeginBlockQuery : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "begin block query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [label:] LOOP body END LOOP [label] separator
class ParserLoopBlockQuery : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "loop block query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [label:] REPEAT body UNTIL expr END REPEAT [label] separator
class ParserRepeatBlockQuery : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "repeat block query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [label:] WHILE expr DO body END WHILE [label] separator
class ParserWhileBlockQuery : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "while block query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// RETURN expr separator
class ParserReturnStmt : public PlSqlStatementParser
{
public:
    using PlSqlStatementParser::PlSqlStatementParser;
    const char * getName() const override { return "return statement query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
