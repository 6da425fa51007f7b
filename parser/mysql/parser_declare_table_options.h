#pragma once

#include "parser/iparser_base.h"

/// The table options that follow a table definition (CREATE TABLE, an
/// ALTER TABLE item, a sequence), and the value parsers their rows use.

namespace vexo::sql::myparser
{

/// Table options as an option list; the node is an ASTDeclareOptions with the keys
/// engine, character_set, collate, comment, auto_increment, shard, tablegroup, ...
class ParserDeclareTableOptions : public IParserBase
{
public:
    const char * getName() const override { return "table options declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// A character-set or collation name, bare, quoted or as a string; always an ASTIdentifier.
class ParserCharsetOrCollateName : public IParserBase
{
public:
    const char * getName() const override { return "charset or collate name"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// 0 or 1 as an unsigned literal; with `allow_default` also DEFAULT, given as
/// the identifier DEFAULT. A literal that is no unsigned integer throws
/// "Bad get: has %s, requested %d".
template <bool allow_default>
class ParserBoolOption : public IParserBase
{
public:
    const char * getName() const override { return "bool option with default"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

extern template class ParserBoolOption<true>;
extern template class ParserBoolOption<false>;

/// A tablespace name, with an optional STORAGE DISK or STORAGE MEMORY that is not kept.
class ParserTablespaceName : public IParserBase
{
public:
    const char * getName() const override { return "table space name"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
