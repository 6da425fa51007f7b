/// Feeds arbitrary bytes to the multi-statement parse entry with the query
/// statements: SELECT (with unions), INSERT, DELETE, UPDATE and SET.
/// Build and run: see "Fuzzing" in README.md. Findings become cases in
/// parser/tests/query_fuzz_regression_test.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

#include "parser/fuzz/parse_all.h"
#include "parser/tests/query_statement_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    using namespace vexo::sql;

    const std::string query(reinterpret_cast<const char *>(data), size);
    testing::QueryStatementParser parser;
    fuzz::parseAndCopyAll(parser, query);
    return 0;
}
