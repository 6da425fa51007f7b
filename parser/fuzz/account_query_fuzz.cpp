/// Feeds arbitrary bytes to the multi-statement parse entry with the account
/// statements (GRANT, REVOKE, CREATE and ALTER USER, DROP and RENAME USER,
/// roles, SET PASSWORD). Every tree is copied. The masking of the request
/// log has a target of its own, handler/log/fuzz/loggable_text_fuzz.cpp.
/// Seeds: parser/fuzz/account_query_seeds. Build and run like parse_query_fuzz
/// (see "Fuzzing" in README.md):
///     build/fuzz/parser/fuzz_account_query_fuzz CORPUS parser/fuzz/account_query_seeds

#include <cstddef>
#include <cstdint>
#include <string>

#include "parser/fuzz/parse_all.h"
#include "parser/mysql/parser_account_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    using namespace vexo::sql;

    const std::string query(reinterpret_cast<const char *>(data), size);
    myparser::ParserAccountQuery parser;
    fuzz::parseAndCopyAll(parser, query);
    return 0;
}
