#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// One SELECT block with all its clauses, into an ASTSelectQuery.
class ParserSelectQuery : public IParserBase
{
public:
    /// With `leave_view_check_option` a WITH [CASCADED | LOCAL] CHECK OPTION after
    /// the block is left for the caller (the query of CREATE VIEW and ALTER VIEW)
    /// instead of being taken for a WITH ROLLUP, CUBE or TOTALS that fails.
    explicit ParserSelectQuery(bool leave_view_check_option = false) : _leave_view_check_option(leave_view_check_option)
    { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _leave_view_check_option;
};

}
