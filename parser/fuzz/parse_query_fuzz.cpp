/// Feeds arbitrary bytes to the multi-statement parse entry with the query
/// statements: SELECT (with unions), INSERT, DELETE, UPDATE and SET.
/// Build and run: see "Fuzzing" in README.md. Findings become cases in
/// parser/tests/query_fuzz_regression_test.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/large_stack_runner.h"
#include "parser/parse_query.h"
#include "parser/tests/query_statement_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    using namespace vexo::sql;

    const std::string query(reinterpret_cast<const char *>(data), size);
    testing::QueryStatementParser parser;
    std::vector<ParserResType> results;
    /// One long-lived deep-stack thread for every input, as the service keeps one:
    /// a thread started per input would cost more than the parse.
    static LargeStackRunner runner(PARSE_THREAD_STACK_SIZE);
    parseMultiQueryForCorvane(runner, parser, query, query.size(), results);

    /// Copies must be complete and independent of their source.
    for (const auto & result : results)
        if (const auto & tree = std::get<0>(result))
            tree->clone();
    return 0;
}
