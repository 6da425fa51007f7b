#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// An EXPLAIN inside a bracketed subquery: EXPLAIN [kind] [settings] [query].
/// The explained query is optional: (EXPLAIN AST) and (EXPLAIN AST SELECT 1)
/// both parse.
class ParserExplainQuery : public IParserBase
{
public:
    const char * _end = nullptr;
    bool _allow_settings_after_format_in_insert = false;
    bool _select_only = false;

    ParserExplainQuery(const char * end, bool allow_settings_after_format_in_insert, bool select_only)
        : _end(end)
        , _allow_settings_after_format_in_insert(allow_settings_after_format_in_insert)
        , _select_only(select_only)
    { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
