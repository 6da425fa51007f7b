/*
 * Describes the four account resource limits as an option table and parses them with
 * ParserDeclareOptionImpl. Each SQL keyword maps to the name the result is stored under, and its
 * value is read by a ParserNumber.
 */
#include "parser/mysql/parser_resource_limits.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_option.h"

namespace vexo::sql::myparser
{

/// { (MAX_QUERIES_PER_HOUR | MAX_UPDATES_PER_HOUR | MAX_CONNECTIONS_PER_HOUR | USER_CONNECTIONS) [=] number [,] }
bool parseResourceLimits(IParser::Pos & pos, Expected & expected, ASTPtr & out)
{
    // Each row gives the keyword as written, the output name, and the parser for its value.
    const OptionDescribes limits = {
        {"MAX_QUERIES_PER_HOUR", "queries_per_hour", std::make_shared<ParserNumber>()},
        {"MAX_UPDATES_PER_HOUR", "updates_per_hour", std::make_shared<ParserNumber>()},
        {"MAX_CONNECTIONS_PER_HOUR", "connections_per_hour", std::make_shared<ParserNumber>()},
        {"USER_CONNECTIONS", "user_connections", std::make_shared<ParserNumber>()},
    };
    return ParserDeclareOptionImpl<true>(limits).parse(pos, out, expected);
}

}
