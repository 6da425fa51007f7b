/// Feeds arbitrary bytes to the multi-statement parse entry with the query
/// statements: SELECT (with unions), INSERT, DELETE, UPDATE and SET.
/// Build and run: see "Fuzzing" in README.md.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/parse_query.h"
#include "parser/parser_delete_query.h"
#include "parser/parser_insert_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_set_query.h"
#include "parser/parser_update_query.h"

namespace
{

using namespace vexo::sql;

/// Tries the query statements in turn; the first that matches wins.
class QueryStatementParser : public IParserBase
{
public:
    const char * getName() const override { return "query statement"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return ParserSelectWithUnionQuery().parse(pos, node, expected)
            || ParserInsertQuery().parse(pos, node, expected)
            || ParserDeleteQuery().parse(pos, node, expected)
            || ParserUpdateQuery().parse(pos, node, expected)
            || ParserSetQuery(false).parse(pos, node, expected);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    const std::string query(reinterpret_cast<const char *>(data), size);
    QueryStatementParser parser;
    std::vector<ParserResType> results;
    parseMultiQueryForCorvane(parser, query, query.size(), results);

    /// Copies must be independent of their source.
    for (const auto & result : results)
        if (const auto & tree = std::get<0>(result))
            tree->clone();
    return 0;
}
