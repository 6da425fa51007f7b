/// Feeds arbitrary bytes to the multi-statement parse entry with the account
/// statements (GRANT, REVOKE, CREATE and ALTER USER, DROP and RENAME USER,
/// roles, SET PASSWORD) and to the password masking of the request log.
/// Every tree is copied; the masked text must keep every byte that is not a
/// secret, so it is never longer than the text plus five bytes per token.
/// Seeds: parser/fuzz/account_query_seeds. Build and run like parse_query_fuzz
/// (see "Fuzzing" in README.md):
///     build/fuzz/parser/fuzz_account_query_fuzz CORPUS parser/fuzz/account_query_seeds

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "parser/fuzz/parse_all.h"
#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/password_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    using namespace vexo::sql;

    const std::string query(reinterpret_cast<const char *>(data), size);
    myparser::ParserAccountQuery parser;
    fuzz::parseAndCopyAll(parser, query);

    const String masked = myparser::maskPasswords(query);
    if (masked.size() > 6 * size + 16)
        std::abort();
    return 0;
}
