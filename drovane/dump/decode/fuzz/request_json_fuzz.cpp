// Fuzzes the decoding of the controller's JSON requests: the input goes
// through every request decoder, the layout list decoder and the password
// masking of the request log line (see fuzz_entries.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    drovane_fuzz::RequestJson({data, size});
    return 0;
}
