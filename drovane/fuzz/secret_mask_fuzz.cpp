// Fuzzes the masking of printed statements and the reading of a query
// event's status block (see fuzz_entries.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    drovane_fuzz::SecretMask({data, size});
    return 0;
}
