/// Feeds arbitrary bytes to one rule of the stored-program grammar at a time:
/// the first byte picks the rule (blocks, IF and CASE, jumps, DECLARE,
/// cursors and diagnostics, characteristics, events, triggers, procedures,
/// functions, the routine body), the rest is the text; see
/// plsql_rules_entry.h. Seeds: parser/fuzz/plsql_rules_seeds, replayed with
/// every saved finding by plsql_fuzz_regression_test. Build and run like
/// parse_query_fuzz (see "Fuzzing" in README.md):
///     build/fuzz/parser/fuzz_plsql_rules_fuzz CORPUS parser/fuzz/plsql_rules_seeds

#include <cstddef>
#include <cstdint>

#include "parser/fuzz/plsql_rules_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    vexo::sql::fuzz::parsePlSqlRule(data, size);
    return 0;
}
