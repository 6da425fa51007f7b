/// Feeds arbitrary bytes to one element rule at a time: the first byte picks
/// the rule (column data type, identifiers and aliases, literals, asterisks
/// and COLUMNS matchers, ORDER BY and window elements, assignments, interval
/// units), the rest is the text. Every tree that comes out is copied and
/// freed again. Build and run like parse_query_fuzz (see "Fuzzing" in README.md).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/exception.h"
#include "parser/expression_element_parsers.h"
#include "parser/parser_data_type.h"
#include "parser/parser_interval_kind.h"
#include "parser/parser_select_with_union_query.h"

namespace
{

using namespace vexo::sql;

constexpr uint32_t max_parser_depth = 300;

std::unique_ptr<IParser> makeRule(uint8_t choice)
{
    switch (choice % 14)
    {
        case 0:
            return std::make_unique<ParserDataType>();
        case 1:
            return std::make_unique<ParserCompoundIdentifier>(true);
        case 2:
            return std::make_unique<ParserWithOptionalAlias>(std::make_unique<ParserIdentifier>(false, true), true);
        case 3:
            return std::make_unique<ParserLiteral>();
        case 4:
            return std::make_unique<ParserSubstitution>();
        case 5:
            return std::make_unique<ParserSubquery>();
        case 6:
            return std::make_unique<ParserAsterisk>();
        case 7:
            return std::make_unique<ParserQualifiedColumnsMatcher>();
        case 8:
            return std::make_unique<ParserColumnsMatcher>();
        case 9:
            return std::make_unique<ParserOrderByElement>();
        case 10:
            return std::make_unique<ParserWindowList>();
        case 11:
            return std::make_unique<ParserAssignValue>();
        case 12:
            return std::make_unique<ParserTableAsStringLiteralIdentifier>();
        default:
            return nullptr; /// the interval unit reader
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, max_parser_depth);
    Expected expected;
    /// As inside the statement parser that holds these rules in the service:
    /// without the shared table, nested brackets take exponential time.
    SelectWithUnionOutcomes subquery_outcomes(&tokens);
    try
    {
        auto rule = makeRule(data[0]);
        if (!rule)
        {
            IntervalKind kind;
            parseIntervalKind(pos, expected, kind);
            return 0;
        }
        ASTPtr node;
        if (rule->parse(pos, node, expected))
            node->clone();
    }
    catch (const Exception &)
    {
        /// Named user errors (bad patterns, impossible frames, depth) are fine.
    }
    return 0;
}
