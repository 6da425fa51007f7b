#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

struct ASTTableJoin;

/// The FROM clause: a table expression followed by joined or ARRAY JOIN elements.
class ParserTablesInSelectQuery : public IParserBase
{
public:
    bool _allow_alias_without_as_keyword = true;

    explicit ParserTablesInSelectQuery(bool allow_alias_without_as_keyword = true)
        : _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// One element of the FROM clause.
class ParserTablesInSelectQueryElement : public IParserBase
{
public:
    bool _is_first = false;
    bool _allow_alias_without_as_keyword = true;

    ParserTablesInSelectQueryElement(bool is_first, bool allow_alias_without_as_keyword = true)
        : _is_first(is_first)
        , _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

    /// ANY | ALL | ASOF | SEMI | ANTI | ONLY, read silently into the join.
    static void parseJoinStrictness(Pos & pos, ASTTableJoin & table_join);
};

/// A subquery, table function or table name, with FINAL and SAMPLE ... OFFSET ....
class ParserTableExpression : public IParserBase
{
public:
    bool _allow_alias_without_as_keyword = true;

    explicit ParserTableExpression(bool allow_alias_without_as_keyword = true)
        : _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// [LEFT | INNER] ARRAY JOIN expression, ...
class ParserArrayJoin : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
