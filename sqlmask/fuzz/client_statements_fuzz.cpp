// Fuzzes where a client ends the statements of a script (see
// client_statements_entry.h).

#include <cstddef>
#include <cstdint>

#include "sqlmask/fuzz/client_statements_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    sqlmask_fuzz::ClientStatementsEntry({data, size});
    return 0;
}
