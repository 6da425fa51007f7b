// Fuzzes a controller connection: the input is the controller's byte stream
// (length words, acknowledgements, JSON requests) read by a connection
// manager over a socket pair (see fuzz_entries.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    drovane_fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    drovane_fuzz::ControllerFrames({data, size});
    return 0;
}
