#pragma once

#include "parser/iparser_base.h"
#include "parser/parser_delete_query.h"
#include "parser/parser_insert_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_set_query.h"
#include "parser/parser_update_query.h"

/// A top statement rule over the query statements alone, for the fuzz target
/// and its regression tests: SELECT (with unions), INSERT, DELETE, UPDATE and
/// SET are tried in turn and the first that matches wins.

namespace vexo::sql::testing
{

class QueryStatementParser : public IParserBase
{
public:
    const char * getName() const override { return "query statement"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return ParserSelectWithUnionQuery().parse(pos, node, expected) || ParserInsertQuery().parse(pos, node, expected)
            || ParserDeleteQuery().parse(pos, node, expected) || ParserUpdateQuery().parse(pos, node, expected)
            || ParserSetQuery(false).parse(pos, node, expected);
    }
};

}
