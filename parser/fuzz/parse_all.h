#pragma once

/// The parse step shared by the parser's fuzz targets: the multi-statement
/// entry on one long-lived deep-stack thread (as the service keeps one: a
/// thread started per input would cost more than the parse), then a copy of
/// every tree, which must be complete and independent of its source.

#include <string>
#include <vector>

#include "parser/large_stack_runner.h"
#include "parser/parse_query.h"

namespace vexo::sql::fuzz
{

inline void parseAndCopyAll(IParser & parser, const std::string & query)
{
    static LargeStackRunner runner(PARSE_THREAD_STACK_SIZE);
    std::vector<ParserResType> results;
    parseMultiQueryForCorvane(runner, parser, query, query.size(), results);
    for (const auto & result : results)
        if (const auto & tree = std::get<0>(result))
            tree->clone();
}

}
