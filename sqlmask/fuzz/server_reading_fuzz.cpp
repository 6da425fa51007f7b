// Fuzzes the server reading of a text and its masking (see
// server_reading_entry.h).

#include <cstddef>
#include <cstdint>

#include "sqlmask/fuzz/server_reading_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    sqlmask_fuzz::ServerReadingEntry({data, size});
    return 0;
}
