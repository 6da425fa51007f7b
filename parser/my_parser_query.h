#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One MySQL statement of any kind the service knows: the top rule handed to
/// the multi-statement parse entry, and the rule the stored-program bodies
/// use for their plain statements.
class MyParserQuery : public IParserBase
{
public:
    /// Kept for the callers that set it; the dispatch never reads it.
    bool _allow_settings_after_format_in_insert = false;

    explicit MyParserQuery(bool allow_settings_after_format_in_insert = false)
        : _allow_settings_after_format_in_insert(allow_settings_after_format_in_insert)
    { }

    const char * getName() const override { return "mysql sql query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
