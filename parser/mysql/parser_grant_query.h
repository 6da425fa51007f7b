#pragma once

#include "base/types.h"
#include "parser/iparser_base.h"

/// GRANT and REVOKE, with the pieces they are made of: one privilege with
/// its column list, and the privilege level after ON.

namespace vexo::sql::myparser
{

/// True when the current token is a bare word other than ON, TO and FROM,
/// any letter case: a word that continues a privilege name. Never moves.
bool IsOneOfPrivilegeTypeWord(IParser::Pos & pos);

/// The privilege word sequence at `pos`: the current token's text whatever
/// its kind, then every following privilege word, joined by single blanks.
/// Empty at the end of the input. Moves past what it read.
String readPrivilegeWords(IParser::Pos & pos);

/// privilege_words [ '(' column [, column ...] ')' ] into an ASTPrivColumn.
class ParserPrivOrColumnQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse privilege or column list query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ('*' | name) [ '.' ('*' | name) ] into an ASTPrivLevel.
class ParserPrivLevelQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse privilege level query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// GRANT PROXY ON user TO users [WITH GRANT OPTION]
/// GRANT privileges ON [TABLE|FUNCTION|PROCEDURE] level TO users [WITH GRANT OPTION] [AS user [WITH ROLE ...]]
/// GRANT roles TO users [WITH GRANT OPTION]
class ParserGrantQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse grant query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// REVOKE PROXY ON user FROM users
/// REVOKE privileges [ON [TABLE|FUNCTION|PROCEDURE] level] FROM users
/// REVOKE roles FROM users
class ParserRevokeQuery : public IParserBase
{
public:
    const char * getName() const override { return "parse revoke query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
