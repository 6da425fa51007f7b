#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// A comma-separated list of MySQL table references.
class ParserTableReferencesQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// A table reference, optionally wrapped in { OJ ... }.
class ParserEscapedTableReferenceQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// A table factor followed by any number of join clauses.
class ParserTableReferenceQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// A single table, or a bracketed list of table references.
class ParserTableFactorQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// name [PARTITION (p, ...)] [AS alias] [index hints].
class ParserSingleTableQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// USE|IGNORE|FORCE INDEX|KEY FOR JOIN|ORDER BY|GROUP BY names.
class ParserTableFactorIndexHintQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// The join clause that follows a table reference: the join words, the right
/// side and the join condition. The caller stores the reference read so far
/// as _left_reference of the result, so join chains are read in a loop and no
/// rule re-enters itself at the same token.
class ParserJoinedTableQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
